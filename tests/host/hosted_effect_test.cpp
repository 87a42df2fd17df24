// The hosted effect in process: what the host tells the effect (tempo and beat) and what it
// leaves alone (the caller's input).
#include "hosted_effect.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kvhost;

namespace {

const std::filesystem::path kTestGain = std::filesystem::path(KV_TEST_COMPONENTS_DIR) / "KVTestGain.component";
constexpr AudioUnitPropertyID kHostTempoSeen = 64001;  // the test gain's record of the host tempo

// The tempo starts at -1, so a read that leaves it untouched cannot pass for 0, the value the test
// without a host tempo expects.
Float64 tempo_seen(const HostedEffect& effect) {
  Float64 tempo = -1.0;
  UInt32 size = sizeof(tempo);
  EXPECT_EQ(AudioUnitGetProperty(effect.unit(), kHostTempoSeen, kAudioUnitScope_Global, 0, &tempo, &size), noErr);
  return tempo;
}

// Input and output are the same buffers, so the render is in place and the silence is overwritten
// by the result.
void render_silence(HostedEffect& effect, UInt32 frames) {
  std::vector<float> left(frames), right(frames);
  const float* in[] = {left.data(), right.data()};
  float* out[] = {left.data(), right.data()};
  effect.render(in, out, frames);
}

}  // namespace

TEST(HostedEffect, HostTempoReachesTheEffectWithTheBeatRendered) {
  HostedEffect effect(kTestGain);
  effect.configure(48000.0, 2, 512);
  effect.set_host_tempo(133.0);
  effect.initialize();
  render_silence(effect, 512);
  EXPECT_EQ(tempo_seen(effect), 133.0);

  // A second slice of another length shows that the beat follows the frames rendered, not the
  // number of slices: 512 + 300 = 812.
  render_silence(effect, 300);
  HostCallbackInfo callbacks{};
  UInt32 size = sizeof(callbacks);
  ASSERT_EQ(AudioUnitGetProperty(effect.unit(), kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                                 &size),
            noErr);
  // Fatal, because the next step calls through this pointer.
  ASSERT_NE(callbacks.beatAndTempoProc, nullptr);
  Float64 beat = 0.0, tempo = 0.0;
  EXPECT_EQ(callbacks.beatAndTempoProc(callbacks.hostUserData, &beat, &tempo), noErr);
  EXPECT_EQ(tempo, 133.0);
  // 812 frames at 48000 Hz and 133 beats a minute come to about 0.0375 beats, the position just
  // after the two slices. Rounding may differ in the last bits, so the beat is compared with a
  // small tolerance and the tempo exactly.
  EXPECT_DOUBLE_EQ(beat, 812.0 / 48000.0 * 133.0 / 60.0);
}

TEST(HostedEffect, WithoutHostTempoTheEffectHasNoHostCallback) {
  HostedEffect effect(kTestGain);
  effect.configure(44100.0, 2, 64);
  effect.initialize();
  render_silence(effect, 64);
  EXPECT_EQ(tempo_seen(effect), 0.0);
}

// `input` is a copy taken before the render, and the clip keeps the original samples to compare
// with. The output sample at the end shows that the gain was applied, so the input was not spared
// by rendering nothing. Halving a float is exact here, so plain equality holds.
TEST(HostedEffect, InPlaceEffectNeverWritesTheCallersInput) {
  HostedEffect effect(kTestGain);
  effect.configure(44100.0, 1, 256);
  effect.initialize();
  effect.set_parameter(0, 0.5f);
  const auto clip = test::make_noise_clip(1, 256, 44100.0, 3);
  const std::vector<float> input = clip.channels[0];
  std::vector<float> output(256);
  const float* in[] = {input.data()};
  float* out[] = {output.data()};
  effect.render(in, out, 256);
  EXPECT_EQ(input, clip.channels[0]);
  EXPECT_EQ(output[10], 0.5f * input[10]);
}
