#pragma once
// What the reliability tests share: the suite's effects, opened as a host opens them, and
// noise rendered through them with every output sample checked.

#include "hosted_effect.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kvreliability {

// Input within ±1 must never come out at or above this. Eight slots at the largest level a
// sequence gives (10) and the largest a slot puts out (VixV2's state bound of 256, about three
// times that through its high-pass tap) stay below it; a runaway recurrence does not.
constexpr float kOutputBound = 1e5f;

// The bundles of the suite's products, in the build's fixed order (Dorn, Pell, VixV2).
std::vector<std::filesystem::path> suite_bundles();
// "Dorn" for .../Dorn.component: names the test of each product.
std::string product_name(const std::filesystem::path& bundle);

// The effect opened, configured for `channels` at `sample_rate` and `max_frames`, and initialized.
std::unique_ptr<kvhost::HostedEffect> open_effect(const std::filesystem::path& bundle, UInt32 channels,
                                                  double sample_rate, UInt32 max_frames);
// Sets every "Sequence N Type" parameter to Curve, so the evaluator runs on every block.
void curve_every_sequence(kvhost::HostedEffect& effect);

// Renders slices of noise within ±1 and checks each output sample.
class NoiseRenderer {
 public:
  NoiseRenderer(UInt32 channels, UInt32 max_frames, unsigned seed);
  // Renders one slice; the reason when the effect refuses it or a sample is not finite or not
  // below kOutputBound in magnitude.
  std::optional<std::string> render(kvhost::HostedEffect& effect, UInt32 frames);

 private:
  std::mt19937 generator_;
  std::vector<std::vector<float>> input_, output_;
  std::vector<const float*> in_;
  std::vector<float*> out_;
  std::uint64_t frames_done_ = 0;
};

}  // namespace kvreliability
