// The plug-in renders on one thread while another sets sequences, parameters
// and saved state and resets it through the Audio Unit API; under ThreadSanitizer this
// shows that the render thread's hand-offs are clean.
#include <atomic>
#include <cmath>
#include <thread>

#include "dorn_unit_fixture.h"
#include "sequence_shapes.h"

namespace {

TEST_F(DornUnit, RenderWhileAnotherThreadWritesAndResets) {
  configure(2, 256);
  set_parameter(5, 1.0f);   // slot 1: low pass ladder
  set_parameter(11, 4.0f);  // slot 2: formant low pass
  set_parameter(53, 2.0f);
  set_parameter(54, 1.0f);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  CFPropertyListRef state = save_state();

  std::atomic<bool> done{false}, writing{false};
  std::thread writer([&] {
    _KV_Dorn_Bezier_Sequence ramp, step;
    const float ramp_durations[] = {0.25f, 0.75f}, ramp_levels[] = {0.0f, 1.0f, 0.0f};
    const float step_durations[] = {0.5f, 0.01f, 0.49f}, step_levels[] = {1.0f, 1.0f, 0.0f, 0.0f};
    init_sequence_header(ramp);
    init_sequence_header(step);
    build_linear_sequence(ramp, ramp_durations, ramp_levels, 2);
    build_linear_sequence(step, step_durations, step_levels, 3);
    writing = true;
    for (unsigned i = 0; !done; ++i) {
      const auto& record = i % 2 ? ramp : step;
      set_sequence(1 + i % 8, &record, sizeof record);
      AudioUnitSetParameter(unit, 3, kAudioUnitScope_Global, 0, 60.0f + float(i % 300), 0);
      AudioUnitSetParameter(unit, 61 + i % 8, kAudioUnitScope_Global, 0, float(i % 4) / 3.0f, 0);
      AudioUnitSetParameter(unit, 4, kAudioUnitScope_Global, 0, float(i % 7 == 0), 0);
      AudioUnitSetParameter(unit, 6, kAudioUnitScope_Global, 0, 200.0f + float(i % 50) * 100.0f, 0);
      AudioUnitSetParameter(unit, 11, kAudioUnitScope_Global, 0, float(i % 6), 0);
      if (i % 16 == 0) restore_state(state);
      if (i % 64 == 0) AudioUnitReset(unit, kAudioUnitScope_Global, 0);
    }
  });
  while (!writing) std::this_thread::yield();
  int bad = 0;
  for (int slice = 0; slice < 3000; ++slice)
    for (const auto& channel : render(256))
      for (float x : channel) bad += !std::isfinite(x) || std::fabs(x) > 100.0f;
  done = true;
  writer.join();
  CFRelease(state);
  EXPECT_EQ(bad, 0);
}

}  // namespace
