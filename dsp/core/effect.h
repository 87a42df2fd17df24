#pragma once
// The two interfaces every per-slot audio processor implements: one channel
// (KV_Effect_Mono) or the two channels of one instant (KV_Effect_Stereo).
// Owners construct an effect with the sample period, re-send the period on every
// reset of the plug-in, process blocks in place and delete through the interface.

// The sample-period fields both interfaces hold, in this order after their
// table of virtual operations, and the arithmetic that keeps them.
class KV_Effect_Timing {
 public:
  KV_Effect_Timing(const KV_Effect_Timing&) = delete;
  KV_Effect_Timing& operator=(const KV_Effect_Timing&) = delete;

  float get_oversampled_rate() const { return oversampled_rate; }
  float get_oversampled_period() const { return oversampled_period; }
  float get_rate() const { return rate; }
  float get_period() const { return period; }
  float get_oversampling_factor() const { return oversampling_factor; }

 protected:
  // Factor 1: both rates 1 / T, both periods T.
  explicit KV_Effect_Timing(float sample_period);
  ~KV_Effect_Timing() = default;

  // Stores a new period T and the fields derived from it with the stored
  // oversampling factor. False, storing nothing, when T is the stored period
  // or not a positive finite number.
  bool store_period(float sample_period);

  float oversampled_rate;
  float oversampled_period;
  float rate;
  float period;
  float oversampling_factor;
};

class KV_Effect_Mono : public KV_Effect_Timing {
 public:
  explicit KV_Effect_Mono(float sample_period) : KV_Effect_Timing(sample_period) {}
  virtual ~KV_Effect_Mono() = default;

  // Seconds. A changed period updates the derived fields and calls
  // update_for_sample_period; every call ends in reset. A period that is not a
  // positive finite number is refused: the stored one is kept.
  virtual void set_sample_period(float sample_period);
  virtual void process_sample(float* io) = 0;
  virtual void process_block(float* io, unsigned n);
  virtual void hook() = 0;
  virtual void update_for_sample_period() = 0;
  virtual void reset() = 0;
};

class KV_Effect_Stereo : public KV_Effect_Timing {
 public:
  explicit KV_Effect_Stereo(float sample_period) : KV_Effect_Timing(sample_period) {}
  virtual ~KV_Effect_Stereo() = default;

  // As KV_Effect_Mono::set_sample_period.
  virtual void set_sample_period(float sample_period);
  virtual void process_sample(float* left, float* right) = 0;
  virtual void process_block(float* left, float* right, unsigned n);
  virtual void hook() = 0;
  virtual void update_for_sample_period() = 0;
  virtual void reset() = 0;
};
