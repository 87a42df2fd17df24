/*
 * Multiplies the input by a sine carrier at twice the sample rate, then filters the product back
 * down to the base rate. step() does this for one frame, mono or stereo, and both the sample and
 * the block methods go through it, so the filter histories and the carrier phase carry over from
 * call to call.
 */
#include "ring_modulator_effect.h"

#include "oversampling.h"
#include "stereo_frame.h"

namespace {

constexpr float kCarrierHz = 110.0f;

}  // namespace

template <class Pass, class Filter>
KV_Ring_Modulator_Effect_Base<Pass, Filter>::KV_Ring_Modulator_Effect_Base(float T)
    : Pass(T), upsampling_filter(T / 2.0f), downsampling_filter(T / 2.0f), carrier(T / 2.0f, kCarrierHz, 0.0f) {
  // The initialisers use T / 2 directly because oversampled_period is halved only here. At a base
  // rate of 48000 Hz the cutoff becomes 21600 Hz, in filters running at 96000 Hz.
  kv_oversampling::run_at_twice_the_rate(T, this->oversampling_factor, this->oversampled_rate,
                                         this->oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, kv_oversampling::filter_cutoff(this->rate),
                        kv_oversampling::kFilterQ);
}

template <class Pass, class Filter>
void KV_Ring_Modulator_Effect_Base<Pass, Filter>::set_frequency(float Hz) {
  carrier.set_frequency(Hz);
}

// A cutoff kept from a higher rate would sit above the new Nyquist frequency
// and make the filters unstable.
template <class Pass, class Filter>
void KV_Ring_Modulator_Effect_Base<Pass, Filter>::update_for_sample_period() {
  // Moves the cutoff and Q only; the filters and the carrier take their period in reset().
  kv_oversampling::tune(upsampling_filter, downsampling_filter, kv_oversampling::filter_cutoff(this->rate),
                        kv_oversampling::kFilterQ);
}

template <class Pass, class Filter>
void KV_Ring_Modulator_Effect_Base<Pass, Filter>::reset() {
  upsampling_filter.set_sample_period(this->oversampled_period);
  downsampling_filter.set_sample_period(this->oversampled_period);
  carrier.set_sample_period(this->oversampled_period);
}

template <class Pass, class Filter>
template <class Frame>
Frame KV_Ring_Modulator_Effect_Base<Pass, Filter>::step(Frame x) {
  Frame a = kv_frame::filter(upsampling_filter, x);
  // A zero frame after each input frame fills the doubled rate; the filter removes most of the
  // spectral image this creates.
  Frame b = kv_frame::filter(upsampling_filter, Frame{});
  const float c1 = carrier.tick();
  const float c2 = carrier.tick();
  a = c1 * a;
  b = c2 * b;
  // This result is dropped, as one output in two is kept, but the call must stay to advance the
  // filter's history.
  kv_frame::filter(downsampling_filter, a);
  return kv_frame::filter(downsampling_filter, b);
}

template class KV_Ring_Modulator_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono>;
template class KV_Ring_Modulator_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo>;

void KV_Ring_Modulator_Effect_Mono::process_sample(float* io) { *io = step(*io); }

void KV_Ring_Modulator_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) { return step(x); });
}

void KV_Ring_Modulator_Effect_Stereo::process_sample(float* left, float* right) {
  const KV_Stereo_Frame y = step(KV_Stereo_Frame{*left, *right});
  *left = y.left;
  *right = y.right;
}

void KV_Ring_Modulator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n, [this](KV_Stereo_Frame x) { return step(x); });
}
