// A long run per effect: audio rendered offline as fast as it goes (stereo, 48 kHz, slices of
// random length up to the maximum), every parameter moved to a random value of its range about
// every 50 ms of audio, the host's tempo followed. Every sample stays finite and bounded, the
// render allocates nothing after its first slice, and, from five minutes of audio on, the resident
// memory stays flat. The length is KV_SOAK_SECONDS of audio per effect (20 by default, too short
// for the memory check; the report script runs an hour).
#include "allocation_gauge.h"
#include "suite_effects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace kvreliability;

namespace {

constexpr unsigned kSeed = 3600;
constexpr double kSampleRate = 48000.0;
constexpr UInt32 kChannels = 2;
constexpr UInt32 kMaxFrames = 4096;
constexpr double kHostTempo = 128.0;
constexpr std::uint64_t kControlFrames = 2400;  // 50 ms at 48 kHz: the engine's control rate
constexpr double kDefaultSeconds = 20.0;
// Memory is measured from here on: by then every slot has run every effect type and every delay
// line has been written at its longest, which first touches the pages they were given (Pell's
// take some 140 MB and settle within two minutes of audio).
constexpr double kSettleSeconds = 300.0;
// What the allocator's page use and the listeners' queues may add over a run: far below what one
// allocation kept per slice would add over the millions of slices of an hour.
constexpr long kResidentGrowthKiB = 4096;

double soak_seconds() {
  const char* text = std::getenv("KV_SOAK_SECONDS");
  const double seconds = text ? std::atof(text) : kDefaultSeconds;
  return seconds > 0.0 ? seconds : kDefaultSeconds;
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Every writable parameter to a random value of its range; whole numbers for indexed ones.
void automate(kvhost::HostedEffect& effect, const std::vector<kvhost::ParameterDescription>& parameters,
              std::mt19937& generator) {
  for (const auto& p : parameters) {
    std::uniform_real_distribution<float> within(p.min, p.max);
    float value = within(generator);
    if (p.unit == kAudioUnitParameterUnit_Indexed || p.unit == kAudioUnitParameterUnit_Boolean)
      value = std::round(value);
    effect.set_parameter(p.id, value);
  }
}

class Soak : public ::testing::TestWithParam<std::filesystem::path> {};

}  // namespace

TEST_P(Soak, LongRunStaysFiniteAllocatesNothingAndHoldsItsMemory) {
  const std::string name = product_name(GetParam());
  const double seconds = soak_seconds();
  const auto total = static_cast<std::uint64_t>(seconds * kSampleRate);
  auto effect = open_effect(GetParam(), kChannels, kSampleRate, kMaxFrames);
  effect->set_host_tempo(kHostTempo);
  const auto parameters = effect->parameters();
  std::mt19937 generator(kSeed);
  std::uniform_int_distribution<UInt32> slice_length(1, kMaxFrames);
  NoiseRenderer renderer(kChannels, kMaxFrames, kSeed);

  const auto started = std::chrono::steady_clock::now();
  std::uint64_t done = 0, slices = 0, next_control = 0, render_allocations = 0;
  long settled_kib = 0;  // resident memory once settled; 0 until then
  std::optional<std::string> failure;
  while (done < total && !failure) {
    if (done >= next_control) {
      automate(*effect, parameters, generator);
      next_control += kControlFrames;
    }
    const UInt32 frames = static_cast<UInt32>(std::min<std::uint64_t>(slice_length(generator), total - done));
    const std::size_t before = kv_test::allocations_on_this_thread();
    failure = renderer.render(*effect, frames);
    // The first slice may set up what the render keeps; none after it may allocate.
    if (slices > 0) render_allocations += kv_test::allocations_on_this_thread() - before;
    done += frames;
    ++slices;
    if (settled_kib == 0 && done >= kSettleSeconds * kSampleRate) settled_kib = resident_kib();
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const long final_kib = resident_kib();
  std::printf("soak %s: %.0f s of audio in %.1f s (%.0fx real time), %llu slices, seed %u, resident %s%ld KiB\n",
              name.c_str(), static_cast<double>(done) / kSampleRate, elapsed, done / kSampleRate / elapsed,
              static_cast<unsigned long long>(slices), kSeed,
              settled_kib > 0 ? (std::to_string(settled_kib) + " KiB at 300 s -> ").c_str() : "", final_kib);

  EXPECT_EQ(failure, std::nullopt) << name;
  EXPECT_EQ(render_allocations, 0u) << name;
  if (settled_kib > 0) {
    EXPECT_LT(final_kib - settled_kib, kResidentGrowthKiB) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Suite, Soak, ::testing::ValuesIn(suite_bundles()),
                         [](const auto& info) { return product_name(info.param); });
