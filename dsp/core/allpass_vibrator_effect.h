#pragma once
// Reverb delay: a first-order Schroeder all-pass around a delay line whose
// delay a raised-cosine LFO sweeps, y = g v[n] + v[n - M], v[n] = x[n] - g v[n - M].
// The line holds 5 s. A Stereo effect delays both channels alike.

#include "modulated_delay.h"

template <class Pass, class Line>
class KV_Allpass_Vibrator_Effect_Base : public KV_Modulated_Delay_Base<Pass, Line> {
 public:
  void set_coefficient(float g);  // all-pass gain, limited to -0.999 ... 0.999
  float get_coefficient() const { return coefficient; }

 protected:
  explicit KV_Allpass_Vibrator_Effect_Base(float sample_period);

  float coefficient = 0.7f;
};

class KV_Allpass_Vibrator_Effect_Mono
    : public KV_Allpass_Vibrator_Effect_Base<KV_Pass_Effect_Mono, KV_Fractional_Delay_Line_Linear_Interpolation_Mono> {
 public:
  explicit KV_Allpass_Vibrator_Effect_Mono(float sample_period) : KV_Allpass_Vibrator_Effect_Base(sample_period) {}
  void process_sample(float* io) override;
  void process_block(float* io, unsigned n) override;
};

class KV_Allpass_Vibrator_Effect_Stereo
    : public KV_Allpass_Vibrator_Effect_Base<KV_Pass_Effect_Stereo,
                                             KV_Fractional_Delay_Line_Linear_Interpolation_Stereo> {
 public:
  explicit KV_Allpass_Vibrator_Effect_Stereo(float sample_period) : KV_Allpass_Vibrator_Effect_Base(sample_period) {}
  void process_sample(float* left, float* right) override;
  void process_block(float* left, float* right, unsigned n) override;
};
