#pragma once
// The pass-through effect: leaves every sample as it is. Base of every concrete
// effect of the suite, and the effect of every slot whose type selects none.

#include "effect.h"

class KV_Pass_Effect_Mono : public KV_Effect_Mono {
 public:
  explicit KV_Pass_Effect_Mono(float sample_period) : KV_Effect_Mono(sample_period) {}
  void process_sample(float*) override {}
  void process_block(float*, unsigned) override {}
  void hook() override {}
  void update_for_sample_period() override {}
  void reset() override {}
};

class KV_Pass_Effect_Stereo : public KV_Effect_Stereo {
 public:
  explicit KV_Pass_Effect_Stereo(float sample_period) : KV_Effect_Stereo(sample_period) {}
  void process_sample(float*, float*) override {}
  void process_block(float*, float*, unsigned) override {}
  void hook() override {}
  void update_for_sample_period() override {}
  void reset() override {}
};
