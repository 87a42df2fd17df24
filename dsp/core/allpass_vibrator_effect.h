#pragma once
// Reverb delay: a first-order Schroeder all-pass around a delay line whose
// delay a raised-cosine LFO sweeps, y = g v[n] + v[n - M], v[n] = x[n] - g v[n - M].
// The line holds 5 s. A Stereo effect delays both channels alike.

#include "delay_lines.h"
#include "oscillators.h"
#include "pass_effect.h"

class KV_Allpass_Vibrator_Effect_Mono : public KV_Pass_Effect_Mono {
 public:
  explicit KV_Allpass_Vibrator_Effect_Mono(float sample_period);

  void set_rate(float Hz);        // LFO frequency; a new value restarts the sweep
  void set_phase(float phase);    // LFO start phase, 0 ... 1 of its cycle
  void set_depth(float seconds);  // extra delay at the LFO's maximum
  void set_delay(float seconds);  // base delay, at least two periods
  void set_coefficient(float g);  // all-pass gain, limited to -0.999 ... 0.999

  void process_sample(float* io) override;
  void process_block(float* io, unsigned n) override;
  void reset() override;  // restarts the sweep and empties the line

 private:
  float coefficient;
  float depth;
  float lfo_rate;
  float delay;
  KV_Sinusoidal_Zero_One_Oscillator lfo;
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono line;
};

class KV_Allpass_Vibrator_Effect_Stereo : public KV_Pass_Effect_Stereo {
 public:
  explicit KV_Allpass_Vibrator_Effect_Stereo(float sample_period);

  void set_rate(float Hz);
  void set_phase(float phase);
  void set_depth(float seconds);
  void set_delay(float seconds);
  void set_coefficient(float g);

  void process_sample(float* left, float* right) override;
  void process_block(float* left, float* right, unsigned n) override;
  void reset() override;

 private:
  float coefficient;
  float depth;
  float lfo_rate;
  float delay;
  KV_Sinusoidal_Zero_One_Oscillator lfo;
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo line;
};
