#include "allpass_vibrator_effect.h"

#include "stereo_frame.h"

namespace {

constexpr float kLineSeconds = 5.0f;

// At |g| = 1 the loop never loses energy and the line grows without bound;
// NaN would poison the line for good, so it gives no feedback at all.
float limited_coefficient(float g) {
  constexpr float kLimit = 0.999f;
  if (g > kLimit) return kLimit;
  if (g < -kLimit) return -kLimit;
  return g == g ? g : 0.0f;
}

// Read before the write: a delay of m samples is M = m.
template <class Line, class Frame>
Frame allpass(float delay_seconds, float g, Line& line, Frame x) {
  const Frame d = kv_frame::read(line, delay_seconds);
  const Frame v = x - d * g;
  kv_frame::write(line, v);
  return v * g + d;
}

}  // namespace

template <class Pass, class Line>
KV_Allpass_Vibrator_Effect_Base<Pass, Line>::KV_Allpass_Vibrator_Effect_Base(float T)
    : KV_Modulated_Delay_Base<Pass, Line>(T, kLineSeconds) {}

template <class Pass, class Line>
void KV_Allpass_Vibrator_Effect_Base<Pass, Line>::set_coefficient(float g) {
  coefficient = limited_coefficient(g);
}

template class KV_Allpass_Vibrator_Effect_Base<KV_Pass_Effect_Mono, KV_Fractional_Delay_Line_Linear_Interpolation_Mono>;
template class KV_Allpass_Vibrator_Effect_Base<KV_Pass_Effect_Stereo,
                                               KV_Fractional_Delay_Line_Linear_Interpolation_Stereo>;

void KV_Allpass_Vibrator_Effect_Mono::process_sample(float* io) {
  *io = allpass(swept_delay(), coefficient, line, *io);
}

void KV_Allpass_Vibrator_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) { return allpass(swept_delay(), coefficient, line, x); });
}

void KV_Allpass_Vibrator_Effect_Stereo::process_sample(float* left, float* right) {
  const KV_Stereo_Frame y = allpass(swept_delay(), coefficient, line, KV_Stereo_Frame{*left, *right});
  *left = y.left;
  *right = y.right;
}

void KV_Allpass_Vibrator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n,
                     [this](KV_Stereo_Frame x) { return allpass(swept_delay(), coefficient, line, x); });
}
