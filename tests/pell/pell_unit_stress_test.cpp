// Pell renders on one thread while another sets sequences, slot parameters and
// saved state and resets it through the Audio Unit API; under ThreadSanitizer
// this shows that the render thread's hand-offs are clean, and every slice stays
// finite and bounded whatever the slots were switched to.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "pell_layout.h"
#include "pell_slot_effects.h"
#include "pell_unit_fixture.h"
#include "sequence_shapes.h"

namespace {

AudioUnitParameterID slot_id(unsigned k, KV_Pell_Slot_Field field) { return kPellSlots.id(k, field); }

TEST_F(PellUnit, RenderWhileAnotherThreadWritesAndResets) {
  configure(2, 256);
  for (unsigned k = 0; k < 8; ++k) {
    set_parameter(slot_id(k, kPellSlot_Type), float(k % 6));
    set_parameter(kPellSequenceTypeId + k, float(1 + k % 2));
  }
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  CFPropertyListRef state = save_state();

  std::atomic<bool> done{false}, writing{false};
  std::thread writer([&] {
    _KV_Pell_Bezier_Sequence ramp;
    const float durations[] = {0.25f, 0.75f}, levels[] = {0.0f, 1.0f, 0.0f};
    init_sequence_header(ramp);
    build_linear_sequence(ramp, durations, levels, 2);
    writing = true;
    for (unsigned i = 0; !done; ++i) {
      const unsigned k = i % 8;
      AudioUnitSetProperty(unit, kSequenceProperty_1 + k, kAudioUnitScope_Global, 0, &ramp, sizeof ramp);
      auto set = [&](AudioUnitParameterID id, float value) {
        AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0);
      };
      set(slot_id(k, kPellSlot_Type), float(i % 6));
      set(slot_id(k, kPellSlot_Rate), float(i % 5000));
      set(slot_id(k, kPellSlot_Depth), float(i % 21));
      set(slot_id(k, kPellSlot_Delay), float(i % 5001));
      set(slot_id(k, kPellSlot_Quality), float(i % 3) - 1.0f);
      set(slot_id(k, kPellSlot_ToneFactor), float(i % 5) * 0.5f);
      set(kParam_StereoSplit, float(i % 7 == 0));
      if (i % 16 == 0) restore_state(unit, state);
      if (i % 64 == 0) AudioUnitReset(unit, kAudioUnitScope_Global, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // leaves the render room to run
    }
  });
  while (!writing) std::this_thread::yield();
  int bad = 0;
  for (int slice = 0; slice < 2000; ++slice)
    for (const auto& channel : render(256))
      for (float x : channel) bad += !std::isfinite(x) || std::fabs(x) > 1e4f;
  done = true;
  writer.join();
  CFRelease(state);
  EXPECT_EQ(bad, 0);
}

}  // namespace
