#pragma once
// The pass-through base of every nonlinear ladder: the interface through which
// the filter effect drives whichever ladder it has selected. Its setters do
// nothing here.

#include "core/pass_effect.h"

class KV_Filter_Pass_Effect_Mono : public KV_Pass_Effect_Mono {
 public:
  explicit KV_Filter_Pass_Effect_Mono(float sample_period) : KV_Pass_Effect_Mono(sample_period) {}
  virtual void set_resonance(float) {}                 // 0 to 1
  virtual void set_cutoff(float) {}                    // Hz, 0 to 16000
  virtual void set_saturation(float, float, float) {}  // shape, knee, gain
};

class KV_Filter_Pass_Effect_Stereo : public KV_Pass_Effect_Stereo {
 public:
  explicit KV_Filter_Pass_Effect_Stereo(float sample_period) : KV_Pass_Effect_Stereo(sample_period) {}
  virtual void set_resonance(float) {}
  virtual void set_cutoff(float) {}
  virtual void set_saturation(float, float, float) {}
};
