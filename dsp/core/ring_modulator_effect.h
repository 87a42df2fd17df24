#pragma once
// Ring modulator: the input times a sine carrier, run at twice the sample rate
// so that the sum frequencies do not fold back. Each input sample and a zero
// pass the upsampling filter, are multiplied by consecutive carrier samples and
// pass the downsampling filter; the second result is the output. Nothing makes
// up for the inserted zero: a steady input comes out at half the plain product.

#include "lowpass_biquad.h"
#include "oscillators.h"
#include "pass_effect.h"

// One carrier for both channels of a Stereo effect.
template <class Pass, class Filter>
class KV_Ring_Modulator_Effect_Base : public Pass {
 public:
  void set_frequency(float Hz);  // carrier; a new value restarts it at phase 0
  float get_frequency() const { return static_cast<float>(carrier.get_frequency()); }

  void update_for_sample_period() override;  // filters follow the new rate
  void reset() override;                     // clears the filters, restarts the carrier

  const KV_LowPass_BiQuad_Coefficients& filter_coefficients() const { return upsampling_filter.coefficients(); }

 protected:
  explicit KV_Ring_Modulator_Effect_Base(float sample_period);
  template <class Frame>
  Frame step(Frame x);

 private:
  Filter upsampling_filter;
  Filter downsampling_filter;
  KV_Sinusoidal_Oscillator carrier;
};

class KV_Ring_Modulator_Effect_Mono
    : public KV_Ring_Modulator_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono> {
 public:
  explicit KV_Ring_Modulator_Effect_Mono(float sample_period) : KV_Ring_Modulator_Effect_Base(sample_period) {}
  void process_sample(float* io) override;
  void process_block(float* io, unsigned n) override;
};

class KV_Ring_Modulator_Effect_Stereo
    : public KV_Ring_Modulator_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo> {
 public:
  explicit KV_Ring_Modulator_Effect_Stereo(float sample_period) : KV_Ring_Modulator_Effect_Base(sample_period) {}
  void process_sample(float* left, float* right) override;
  void process_block(float* left, float* right, unsigned n) override;
};
