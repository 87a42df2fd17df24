#include "ring_modulator_effect.h"

#include "oversampling.h"
#include "stereo_frame.h"

namespace {

constexpr float kCarrierHz = 110.0f;

template <class Filter, class Frame>
Frame ring_modulate(Filter& up, Filter& down, KV_Sinusoidal_Oscillator& carrier, Frame x) {
  Frame a = kv_frame::filter(up, x);
  Frame b = kv_frame::filter(up, Frame{});
  const float c1 = carrier.tick();
  const float c2 = carrier.tick();
  a = c1 * a;
  b = c2 * b;
  kv_frame::filter(down, a);
  return kv_frame::filter(down, b);
}

}  // namespace

KV_Ring_Modulator_Effect_Mono::KV_Ring_Modulator_Effect_Mono(float T)
    : KV_Pass_Effect_Mono(T), upsampling_filter(T / 2.0f), downsampling_filter(T / 2.0f),
      carrier(T / 2.0f, kCarrierHz, 0.0f) {
  kv_oversampling::run_at_twice_the_rate(T, oversampling_factor, oversampled_rate, oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, kv_oversampling::filter_cutoff(rate),
                        kv_oversampling::kFilterQ);
}

void KV_Ring_Modulator_Effect_Mono::set_frequency(float Hz) { carrier.set_frequency(Hz); }

void KV_Ring_Modulator_Effect_Mono::process_sample(float* io) {
  *io = ring_modulate(upsampling_filter, downsampling_filter, carrier, *io);
}

void KV_Ring_Modulator_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) { return ring_modulate(upsampling_filter, downsampling_filter, carrier, x); });
}

// A cutoff kept from a higher rate would sit above the new Nyquist frequency
// and make the filters unstable.
void KV_Ring_Modulator_Effect_Mono::update_for_sample_period() {
  kv_oversampling::tune(upsampling_filter, downsampling_filter, kv_oversampling::filter_cutoff(rate),
                        kv_oversampling::kFilterQ);
}

void KV_Ring_Modulator_Effect_Mono::reset() {
  upsampling_filter.set_sample_period(oversampled_period);
  downsampling_filter.set_sample_period(oversampled_period);
  carrier.set_sample_period(oversampled_period);
}

KV_Ring_Modulator_Effect_Stereo::KV_Ring_Modulator_Effect_Stereo(float T)
    : KV_Pass_Effect_Stereo(T), upsampling_filter(T / 2.0f), downsampling_filter(T / 2.0f),
      carrier(T / 2.0f, kCarrierHz, 0.0f) {
  kv_oversampling::run_at_twice_the_rate(T, oversampling_factor, oversampled_rate, oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, kv_oversampling::filter_cutoff(rate),
                        kv_oversampling::kFilterQ);
}

void KV_Ring_Modulator_Effect_Stereo::set_frequency(float Hz) { carrier.set_frequency(Hz); }

void KV_Ring_Modulator_Effect_Stereo::process_sample(float* left, float* right) {
  const KV_Stereo_Frame y =
      ring_modulate(upsampling_filter, downsampling_filter, carrier, KV_Stereo_Frame{*left, *right});
  *left = y.left;
  *right = y.right;
}

void KV_Ring_Modulator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n, [this](KV_Stereo_Frame x) {
    return ring_modulate(upsampling_filter, downsampling_filter, carrier, x);
  });
}

void KV_Ring_Modulator_Effect_Stereo::update_for_sample_period() {
  kv_oversampling::tune(upsampling_filter, downsampling_filter, kv_oversampling::filter_cutoff(rate),
                        kv_oversampling::kFilterQ);
}

void KV_Ring_Modulator_Effect_Stereo::reset() {
  upsampling_filter.set_sample_period(oversampled_period);
  downsampling_filter.set_sample_period(oversampled_period);
  carrier.set_sample_period(oversampled_period);
}
