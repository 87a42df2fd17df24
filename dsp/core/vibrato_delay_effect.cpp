/*
 * Delays each frame by a freshly computed swept delay, with one kernel serving Mono and Stereo as
 * well as the sample and block entry points.
 */
#include "vibrato_delay_effect.h"

#include "stereo_frame.h"

namespace {

constexpr float kLineSeconds = 1.0f;

// Written before it is read: a delay of m samples hears the input of m - 1 samples ago.
template <class Line, class Frame>
Frame vibrato(float delay_seconds, Line& line, Frame x) {
  // The write must come first: with a delay of one sample the read then returns x itself, where
  // reading first would return an older input.
  kv_frame::write(line, x);
  return kv_frame::read(line, delay_seconds);
}

}  // namespace

KV_Vibrato_Delay_Effect_Mono::KV_Vibrato_Delay_Effect_Mono(float T) : KV_Modulated_Delay_Base(T, kLineSeconds) {}

void KV_Vibrato_Delay_Effect_Mono::process_sample(float* io) { *io = vibrato(swept_delay(), line, *io); }

void KV_Vibrato_Delay_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) { return vibrato(swept_delay(), line, x); });
}

KV_Vibrato_Delay_Effect_Stereo::KV_Vibrato_Delay_Effect_Stereo(float T) : KV_Modulated_Delay_Base(T, kLineSeconds) {}

void KV_Vibrato_Delay_Effect_Stereo::process_sample(float* left, float* right) {
  // One swept_delay() call serves the whole frame, so left and right get the same delay.
  const KV_Stereo_Frame y = vibrato(swept_delay(), line, KV_Stereo_Frame{*left, *right});
  *left = y.left;
  *right = y.right;
}

void KV_Vibrato_Delay_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n, [this](KV_Stereo_Frame x) { return vibrato(swept_delay(), line, x); });
}
