// Bursts of finite but extreme input, from 1e30 to the largest float, into every slot type of
// every product: once the burst is over, every output sample is finite. An overflow inside a slot
// once stayed in its delay line or filter state for good (Pell's Suboctave and Reverb Delay gave
// NaN from every sample on after a burst of 2e38).
#include "suite_effects.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace kvreliability;

namespace {

constexpr double kSampleRate = 44100.0;
constexpr UInt32 kChannels = 2;
constexpr UInt32 kSlice = 441;
constexpr unsigned kBurstSlices = 2;              // 20 ms
constexpr unsigned kSilenceSlices = 100;          // 1 s
constexpr UInt32 kRunFrames = 49;                 // the burst's sign flips every 49 frames: a filter overshoots
constexpr AudioUnitParameterID kSlotOneType = 5;  // "Effect 1 Type" or "Filter Type 1" in every product
constexpr float kBursts[] = {1e30f, 1e35f, 1e38f, 2e38f, FLT_MAX};

class ExtremeInput : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ExtremeInput, EverySlotTypeComesBackFiniteAfterABurst) {
  auto effect = open_effect(GetParam(), kChannels, kSampleRate, kSlice);
  const auto parameters = effect->parameters();
  const auto slot_type = effect->describe_parameter(kSlotOneType);
  ASSERT_FALSE(slot_type.value_strings.empty()) << slot_type.name;
  // Sequence 1 scales slot 1 by its mix level alone ("Level", or VixV2's "Constant").
  for (const auto& parameter : parameters)
    if (parameter.name == "Sequence 1 Type") effect->set_parameter(parameter.id, 1.0f);

  std::vector<std::vector<float>> in(kChannels, std::vector<float>(kSlice)), out = in;
  const std::vector<const float*> in_pointers = {in[0].data(), in[1].data()};
  const std::vector<float*> out_pointers = {out[0].data(), out[1].data()};
  for (std::size_t type = 0; type < slot_type.value_strings.size(); ++type) {
    effect->set_parameter(kSlotOneType, slot_type.min + static_cast<float>(type));
    for (float burst : kBursts) {
      SCOPED_TRACE(::testing::Message() << slot_type.value_strings[type] << ", burst of " << burst);
      effect->reset();
      for (unsigned slice = 0; slice < kBurstSlices + kSilenceSlices; ++slice) {
        for (UInt32 j = 0; j < kSlice; ++j) {
          const UInt32 frame = slice * kSlice + j;
          const float x = slice < kBurstSlices ? ((frame / kRunFrames) % 2 ? -burst : burst) : 0.0f;
          in[0][j] = x;
          in[1][j] = -x;
        }
        effect->render(in_pointers.data(), out_pointers.data(), kSlice);
        if (slice < kBurstSlices) continue;
        for (UInt32 c = 0; c < kChannels; ++c)
          for (UInt32 j = 0; j < kSlice; ++j)
            ASSERT_TRUE(std::isfinite(out[c][j])) << "frame " << (slice - kBurstSlices) * kSlice + j
                                                  << " after the burst, channel " << c << ": " << out[c][j];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Suite, ExtremeInput, ::testing::ValuesIn(suite_bundles()),
                         [](const auto& info) { return product_name(info.param); });

}  // namespace
