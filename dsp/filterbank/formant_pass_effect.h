#pragma once
// The pass-through base of every formant ladder: the interface through which the
// formant effect tunes its ladders. Its setters do nothing here.

#include "core/pass_effect.h"

class KV_Formant_Pass_Effect_Mono : public KV_Pass_Effect_Mono {
 public:
  explicit KV_Formant_Pass_Effect_Mono(float sample_period) : KV_Pass_Effect_Mono(sample_period) {}
  virtual void set_resonance(float) {}  // 0 to 1
  virtual void set_formant_1(float) {}  // Hz
  virtual void set_formant_2(float) {}
  virtual void set_formant_3(float) {}
};

class KV_Formant_Pass_Effect_Stereo : public KV_Pass_Effect_Stereo {
 public:
  explicit KV_Formant_Pass_Effect_Stereo(float sample_period) : KV_Pass_Effect_Stereo(sample_period) {}
  virtual void set_resonance(float) {}
  virtual void set_formant_1(float) {}
  virtual void set_formant_2(float) {}
  virtual void set_formant_3(float) {}
};
