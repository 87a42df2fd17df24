// One thread renders while others set sequences, parameters and saved state
// and reset the engine; run under ThreadSanitizer this shows the hand-offs
// between the threads are clean.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "sequence_shapes.h"

namespace {

// Equal segments adding up to one beat, with one level at every joint, so the curve reads `level`
// at any phase. `segments` divides the beat and must be at least 1.
_KV_Dorn_Bezier_Sequence constant(float level, unsigned segments) {
  _KV_Dorn_Bezier_Sequence record;
  std::vector<float> durations(segments, 1.0f / float(segments)), levels(segments + 1, level);
  build_linear_sequence(record, durations.data(), levels.data(), segments);
  return record;
}

TEST(EngineStress, RenderWhileOtherThreadsWrite) {
  Fake_Host host;
  Gain_Effect_Stage gains;
  Dorn_Engine engine{kDornLayout, host, gains.stage, 48000.0, 64};
  engine.initialize(48000.0, 64, 2);
  host.parameters[53] = 2.0f;  // slot 1 Curve, gain 2
  host.parameters[54] = 1.0f;  // slot 2 Level, gain 3

  std::atomic<bool> done{false};
  std::atomic<int> writers{0};
  std::atomic<int> bad_samples{0};
  std::thread render([&] {
    std::vector<float> in(64, 1.0f), left(64), right(64);
    while (writers < 3) std::this_thread::yield();
    for (int block = 0; block < 20000; ++block) {
      engine.render_stereo(in.data(), in.data(), left.data(), right.data(), 64);
      // Input 1 gives slot 1 at most 0.75 × 2 = 1.5 and slot 2 at most 1 × 3 = 3; their sum, 4.5,
      // stays under the limit of 5.
      for (float x : left)
        if (!std::isfinite(x) || x < 0.0f || x > 5.0f) ++bad_samples;
    }
    // The writers loop until this is set; without it their joins would never return.
    done = true;
  });
  std::thread sequences([&] {
    const auto a = constant(0.25f, 1), b = constant(0.75f, 3);
    ++writers;
    for (unsigned i = 0; !done; ++i) {
      const auto& r = i % 2 ? a : b;
      // Index and record share their parity: even sequences get b here, odd ones a. The state
      // thread's copy from i to i + 3 flips the parity and so brings in the other record.
      engine.sequences().set(i % 8, &r, sizeof r);
    }
  });
  std::thread parameters([&] {
    ++writers;
    for (unsigned i = 0; !done; ++i) {
      host.set_parameter(kParam_Tempo, 60.0f + float(i % 200));
      host.set_parameter(kParam_SyncWithHost, float(i % 2));
      host.set_parameter(61, float(i % 3) / 2.0f);
      host.set_parameter(kParam_StereoSplit, float(i % 5 == 0));
    }
  });
  std::thread state([&] {
    std::vector<uint8_t> saved(sizeof(_KV_Dorn_Bezier_Sequence));
    ++writers;
    for (unsigned i = 0; !done; ++i) {
      engine.sequences().save(i % 8, saved.data());
      engine.sequences().restore((i + 3) % 8, saved.data(), saved.size());
      // The maximum alternates, 128 at i = 0 and 64 at i = 64, never below the 64 frames each
      // render call asks for.
      if (i % 64 == 0) engine.reset(48000.0, i % 128 ? 64 : 128, 2);
    }
  });
  render.join();
  sequences.join();
  parameters.join();
  state.join();
  EXPECT_EQ(bad_samples.load(), 0);
}

}  // namespace
