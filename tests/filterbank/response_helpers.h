#pragma once
// Small-signal gain of an effect, and a reference oversampler built straight from
// the BiQuads, for the ladder tests.

#include <functional>

#include "../dsp_core/signal_helpers.h"
#include "core/effect.h"
#include "core/lowpass_biquad.h"

namespace kv_test {

// Gain at f Hz for a sine of amplitude 0.01, where the clippers are nearly linear.
inline double small_signal_gain(KV_Effect_Mono& e, double f, double fs) {
  e.set_sample_period(static_cast<float>(1.0 / fs));
  constexpr float a = 0.01f;
  return measured_gain(
             [&](float x) {
               float y = a * x;
               e.process_sample(&y);
               return y;
             },
             f, fs) /
         a;
}

// The doubled-rate frame of every ladder: x and then a zero through one BiQuad,
// core on both sub-samples, both results through a second BiQuad, the second kept.
class Reference_Oversampler {
 public:
  explicit Reference_Oversampler(float T) : up(T / 2.0f), down(T / 2.0f) {
    for (auto* b : {&up, &down}) {
      b->set_frequency((1.0f / T) * 0.25f);
      b->set_q(0.95f);
    }
  }
  float operator()(float x, const std::function<float(float)>& core) {
    float u1, u2, y;
    up.process_sample(&u1, x);
    up.process_sample(&u2, 0.0f);
    const float y1 = core(u1);
    const float y2 = core(u2);
    down.process_sample(&y, y1);
    down.process_sample(&y, y2);
    return y;
  }

 private:
  KV_LowPass_BiQuad_Mono up, down;
};

}  // namespace kv_test
