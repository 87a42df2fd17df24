/*
 * Checks the mixing arithmetic on tiny buffers, using values that binary floats hold exactly so
 * results can be compared for equality.
 */
#include "mix_law.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MixLaw, SlotSharesByType) {
  const std::vector<float> envelope = {0.5f, 1.0f, 0.0f};
  struct Case {
    int32_t type;
    std::vector<float> mix, slot_after;
  };
  // At level 0.25 the first Curve sample becomes 2 x 0.25 = 0.5 and adds 0.5 x 0.5 to the mix,
  // giving 1.25. Level adds 0.5 and leaves the slot buffer unscaled. Off and unknown types add
  // nothing.
  const Case cases[] = {
      {kSequence_Curve, {1.25f, 2.0f, 1.0f}, {0.5f, 1.0f, 1.5f}},
      {kSequence_Level, {1.5f, 2.0f, 2.5f}, {2.0f, 4.0f, 6.0f}},
      {kSequence_Off, {1.0f, 1.0f, 1.0f}, {2.0f, 4.0f, 6.0f}},
      {3, {1.0f, 1.0f, 1.0f}, {2.0f, 4.0f, 6.0f}},
      {-1, {1.0f, 1.0f, 1.0f}, {2.0f, 4.0f, 6.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> slot = {2.0f, 4.0f, 6.0f}, mix = {1.0f, 1.0f, 1.0f};
    mix_slot(c.type, 0.25f, slot.data(), envelope.data(), mix.data(), 3);
    EXPECT_EQ(mix, c.mix) << c.type;
    EXPECT_EQ(slot, c.slot_after) << c.type;
  }
}

TEST(MixLaw, WetDryBlend) {
  // Wet sum 2, dry input 1.
  for (auto [wet, out] : {std::pair{1.0f, 2.0f}, {0.0f, 1.0f}, {0.25f, 1.25f}, {-1.0f, -1.0f}, {-0.5f, 0.0f}}) {
    std::vector<float> mix(4, 2.0f), in(4, 1.0f);
    // Only 3 of 4 samples are blended, so the last must stay 2. Wet 0.25 gives 0.5 + 0.75 = 1.25.
    blend_wet_dry(mix.data(), in.data(), wet, 1.0f - wet, 3);
    EXPECT_EQ(mix, (std::vector<float>{out, out, out, 2.0f})) << wet;
  }
  std::vector<float> mix = {1.0f, -2.0f}, out(2);
  apply_output_level(mix.data(), 0.5f, out.data(), 2);
  EXPECT_EQ(out, (std::vector<float>{0.5f, -1.0f}));
}

}  // namespace
