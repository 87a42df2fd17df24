#pragma once
// Vibrato: the input delayed by a base delay plus an extra delay swept between
// 0 and the depth by a raised-cosine LFO. The line holds 1 s; longer requests
// read its oldest position. A Stereo effect delays both channels alike.

#include "modulated_delay.h"

class KV_Vibrato_Delay_Effect_Mono
    : public KV_Modulated_Delay_Base<KV_Pass_Effect_Mono, KV_Fractional_Delay_Line_Linear_Interpolation_Mono> {
 public:
  explicit KV_Vibrato_Delay_Effect_Mono(float sample_period);
  void process_sample(float* io) override;
  void process_block(float* io, unsigned n) override;
};

class KV_Vibrato_Delay_Effect_Stereo
    : public KV_Modulated_Delay_Base<KV_Pass_Effect_Stereo, KV_Fractional_Delay_Line_Linear_Interpolation_Stereo> {
 public:
  explicit KV_Vibrato_Delay_Effect_Stereo(float sample_period);
  void process_sample(float* left, float* right) override;
  void process_block(float* left, float* right, unsigned n) override;
};
