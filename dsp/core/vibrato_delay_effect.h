#pragma once
// Vibrato: the input delayed by a base delay plus an extra delay swept between
// 0 and the depth by a raised-cosine LFO. The line holds 1 s; longer requests
// read its oldest position. A Stereo effect delays both channels alike.

#include "delay_lines.h"
#include "oscillators.h"
#include "pass_effect.h"

class KV_Vibrato_Delay_Effect_Mono : public KV_Pass_Effect_Mono {
 public:
  explicit KV_Vibrato_Delay_Effect_Mono(float sample_period);

  void set_rate(float Hz);        // LFO frequency; a new value restarts the sweep
  void set_phase(float phase);    // LFO start phase, 0 ... 1 of its cycle
  void set_depth(float seconds);  // extra delay at the LFO's maximum
  void set_delay(float seconds);  // base delay, at least two periods

  void process_sample(float* io) override;
  void process_block(float* io, unsigned n) override;
  void reset() override;  // restarts the sweep and empties the line

 private:
  float depth;
  float lfo_rate;
  float delay;
  KV_Sinusoidal_Zero_One_Oscillator lfo;
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono line;
};

class KV_Vibrato_Delay_Effect_Stereo : public KV_Pass_Effect_Stereo {
 public:
  explicit KV_Vibrato_Delay_Effect_Stereo(float sample_period);

  void set_rate(float Hz);
  void set_phase(float phase);
  void set_depth(float seconds);
  void set_delay(float seconds);

  void process_sample(float* left, float* right) override;
  void process_block(float* left, float* right, unsigned n) override;
  void reset() override;

 private:
  float depth;
  float lfo_rate;
  float delay;
  KV_Sinusoidal_Zero_One_Oscillator lfo;
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo line;
};
