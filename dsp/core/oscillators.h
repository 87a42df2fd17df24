#pragma once
// Oscillators and LFOs: sources that yield one value per tick at a fixed sample
// period. They run in double precision and return floats. Every change of
// frequency, phase or period restarts the cycle at the start phase.

class KV_Oscillator {
 public:
  // T: seconds per tick; Hz: frequency; phase: start phase as a fraction of a cycle (0 ... 1).
  KV_Oscillator(float T, float Hz, float phase) : period(T), frequency(Hz), phase(phase) {}
  virtual ~KV_Oscillator() = default;

  virtual void set_frequency_and_phase(float Hz, float phase);
  virtual void set_frequency(float Hz);
  virtual void set_phase(float phase);
  // A changed period updates the oscillator; every call ends in reset.
  virtual void set_sample_period(float T);
  virtual float tick() = 0;
  virtual void update_for_frequency() = 0;
  virtual void update_for_sample_period() = 0;
  virtual void reset() = 0;

  double get_frequency() const { return frequency; }
  double get_phase() const { return phase; }

 protected:
  double period;
  double frequency;
  double phase;
};

// Every concrete oscillator recomputes its constants and restarts at the start
// phase on each of the three updates.
class KV_Restarting_Oscillator : public KV_Oscillator {
 public:
  using KV_Oscillator::KV_Oscillator;
  void update_for_frequency() override { restart(); }
  void update_for_sample_period() override { restart(); }
  void reset() override { restart(); }

 protected:
  virtual void restart() = 0;
};

// Always 0.
class KV_NO_LFO final : public KV_Restarting_Oscillator {
 public:
  using KV_Restarting_Oscillator::KV_Restarting_Oscillator;
  float tick() override { return 0.0f; }

 private:
  void restart() override {}
};

// The running phase of the square and the saw LFO: -1 ... 1, two units a cycle.
class KV_Bipolar_Phase_LFO : public KV_Restarting_Oscillator {
 public:
  KV_Bipolar_Phase_LFO(float T, float Hz, float phase);

 protected:
  // The phase of this tick; then one step on.
  double advance() {
    const double value = p;
    p += increment;
    if (p > 1.0) p -= 2.0;
    return value;
  }

 private:
  void restart() final;
  double p = 0.0;  // -1 ... 1
  double increment = 0.0;
};

// 0 for the first half of each cycle from phase 0, then 1.
class KV_Square_Zero_One_LFO final : public KV_Bipolar_Phase_LFO {
 public:
  using KV_Bipolar_Phase_LFO::KV_Bipolar_Phase_LFO;
  float tick() override;
};

// Rising saw from -1 to 1.
class KV_Saw_LFO final : public KV_Bipolar_Phase_LFO {
 public:
  using KV_Bipolar_Phase_LFO::KV_Bipolar_Phase_LFO;
  float tick() override { return static_cast<float>(advance()); }
};

// Rising ramp from 0 to 1; the sweep phase of the harmonic generators.
class KV_Ramp_LFO final : public KV_Restarting_Oscillator {
 public:
  KV_Ramp_LFO(float T, float Hz, float phase);
  float tick() override {
    const double value = p;
    p += increment;
    if (p > 1.0) p -= 1.0;
    return static_cast<float>(value);
  }
  // For a block loop that runs the ramp itself: the value the next tick
  // gives, the step per tick, and where the loop left the ramp.
  double running_phase() const { return p; }
  double phase_increment() const { return increment; }
  void continue_from(double running) { p = running; }
  // Bell-shaped weight over x in 0 ... 1: 0 at both ends, 1 at x = 0.5.
  float crossfade_window(float x) const {
    const double v = (1.0 - x) * x;
    const double w = (32.0 * v + 8.0) * (v * v);
    return static_cast<float>(w);
  }

 private:
  void restart() override;
  double p = 0.0;  // 0 ... 1
  double increment = 0.0;
};

// y[n] = 2 cos w y[n - 1] - y[n - 2]: a sine of w radians a step without a
// sine on the way; the first value after start(w, phi) is sin phi.
struct KV_Sine_Recurrence {
  void start(double w, double phi);
  double next() {
    const double y = two_cos_w * y1 - y2;
    y2 = y1;
    y1 = y;
    return y;
  }

  double two_cos_w = 0.0, y1 = 0.0, y2 = 0.0;
};

// Sine by the two-term recurrence; the first value after an update is sin(2 pi phase).
class KV_Sinusoidal_Oscillator final : public KV_Restarting_Oscillator {
 public:
  KV_Sinusoidal_Oscillator(float T, float Hz, float phase);
  float tick() override { return static_cast<float>(sine.next()); }

 private:
  void restart() override;
  KV_Sine_Recurrence sine;
};

// Raised cosine between 0 and 1 at the full frequency: the square of a sine at
// half the frequency. Phase 0 starts at 0 and rises; phase 0.5 starts at 1.
class KV_Sinusoidal_Zero_One_Oscillator final : public KV_Restarting_Oscillator {
 public:
  KV_Sinusoidal_Zero_One_Oscillator(float T, float Hz, float phase);
  float tick() override {
    const double y = sine.next();
    return static_cast<float>(static_cast<double>(static_cast<float>(y)) * y);
  }

 private:
  void restart() override;
  KV_Sine_Recurrence sine;
};

// Sine carrier phase-modulated by a sine at ratio x the carrier frequency.
class KV_FM_Oscillator final : public KV_Restarting_Oscillator {
 public:
  KV_FM_Oscillator(float T, float Hz, float phase);
  float tick() override;
  float tick_zero_one() { return (tick() + 1.0f) * 0.5f; }
  void set_modulation_index(float x) { modulation_index = x; }
  // A changed ratio restarts the modulator; the carrier runs on.
  void set_ratio(float x);

 private:
  void restart() override;
  void restart_modulator();
  double modulation_index = 0.0;
  double ratio = 0.0;
  double carrier_phase;  // radians
  double carrier_increment;
  KV_Sine_Recurrence modulator;
};
