// Running out of memory: every allocation that Initialize makes, and every one that a Reset
// rebuilding the buffers for a new maximum slice makes, fails once in turn. Each failure is
// answered with an error (kAudio_MemFullError), the unit stays usable (the next Initialize or
// Reset works and the render is finite and bounded), and nothing renders from a freed or missing
// buffer (AddressSanitizer watches the sanitized build).
#include "allocation_gauge.h"
#include "suite_effects.h"

#include <gtest/gtest.h>

using namespace kvreliability;

namespace {

constexpr UInt32 kChannels = 2;
constexpr UInt32 kMaxFrames = 512;
constexpr UInt32 kRaisedMaxFrames = 1024;
constexpr unsigned kSeed = 108;
// More than Initialize ever makes: a failure past it would mean the loop never ends.
constexpr std::size_t kAllocationLimit = 100000;

class AllocationFailure : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  std::unique_ptr<kvhost::HostedEffect> configured() {
    auto effect = std::make_unique<kvhost::HostedEffect>(GetParam());
    effect->configure(44100.0, kChannels, kMaxFrames);
    return effect;
  }

  // A few slices of up to `frames` frames, each sample finite and bounded.
  static std::optional<std::string> renders(kvhost::HostedEffect& effect, UInt32 frames) {
    NoiseRenderer renderer(kChannels, frames, kSeed);
    for (UInt32 slice : {frames, 1u, frames / 3})
      if (auto failure = renderer.render(effect, slice)) return failure;
    return std::nullopt;
  }

  // Runs `call` with its nth allocation failing; the answer, and whether the failure happened
  // (it does not once the call makes fewer than n allocations).
  template <class Call>
  static std::pair<OSStatus, bool> with_failure(std::size_t nth, Call call) {
    kv_test::fail_allocation(nth);
    const OSStatus status = call();
    const bool failed = kv_test::allocation_failed();
    kv_test::fail_allocation(0);
    return {status, failed};
  }
};

}  // namespace

TEST_P(AllocationFailure, InitializeAnswersEachFailureAndTheNextInitializeWorks) {
  std::size_t nth = 1;
  for (; nth < kAllocationLimit; ++nth) {
    auto effect = configured();
    const auto [status, failed] = with_failure(nth, [&] { return AudioUnitInitialize(effect->unit()); });
    if (!failed) {
      EXPECT_EQ(status, noErr);
      break;
    }
    ASSERT_EQ(status, kAudio_MemFullError) << "allocation " << nth;
    ASSERT_EQ(AudioUnitInitialize(effect->unit()), noErr) << "after allocation " << nth << " failed";
    ASSERT_EQ(renders(*effect, kMaxFrames), std::nullopt) << "after allocation " << nth << " failed";
  }
  std::printf("%s: Initialize failed at each of its %zu allocations in turn\n", product_name(GetParam()).c_str(),
              nth - 1);
  EXPECT_GT(nth, 1u);  // Initialize allocates: the test reached it
}

TEST_P(AllocationFailure, AResetThatRebuildsTheBuffersAnswersEachFailureAndTheNextWorks) {
  std::size_t nth = 1;
  for (; nth < kAllocationLimit; ++nth) {
    auto effect = configured();
    ASSERT_EQ(AudioUnitInitialize(effect->unit()), noErr);
    ASSERT_EQ(AudioUnitUninitialize(effect->unit()), noErr);
    effect->configure(44100.0, kChannels, kRaisedMaxFrames);
    const auto [status, failed] =
        with_failure(nth, [&] { return AudioUnitReset(effect->unit(), kAudioUnitScope_Global, 0); });
    if (!failed) {
      EXPECT_EQ(status, noErr);
      break;
    }
    ASSERT_EQ(status, kAudio_MemFullError) << "allocation " << nth;
    ASSERT_EQ(AudioUnitInitialize(effect->unit()), noErr) << "after allocation " << nth << " failed";
    ASSERT_EQ(renders(*effect, kRaisedMaxFrames), std::nullopt) << "after allocation " << nth << " failed";
  }
  std::printf("%s: Reset failed at each of its %zu allocations in turn\n", product_name(GetParam()).c_str(), nth - 1);
  EXPECT_GT(nth, 1u);
}

INSTANTIATE_TEST_SUITE_P(Suite, AllocationFailure, ::testing::ValuesIn(suite_bundles()),
                         [](const auto& info) { return product_name(info.param); });
