/*
 * Finds the built effects, opens them ready to render, and drives them with seeded noise while
 * checking what comes out. The bundle list is fixed at build time. A NoiseRenderer keeps its
 * buffers and its frame count across slices, so one renderer should follow one effect through a
 * run.
 */
#include "suite_effects.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kvreliability {

std::vector<std::filesystem::path> suite_bundles() {
  std::vector<std::filesystem::path> bundles;
  std::istringstream list(KV_SUITE_BUNDLES);  // colon-separated, from the build
  // Empty entries are skipped, so "a::b" gives two bundles; list order is kept.
  for (std::string path; std::getline(list, path, ':');)
    if (!path.empty()) bundles.emplace_back(path);
  return bundles;
}

std::string product_name(const std::filesystem::path& bundle) { return bundle.stem().string(); }

std::unique_ptr<kvhost::HostedEffect> open_effect(const std::filesystem::path& bundle, UInt32 channels,
                                                  double sample_rate, UInt32 max_frames) {
  auto effect = std::make_unique<kvhost::HostedEffect>(bundle);
  // Format and slice limit come before initialize, as an Audio Unit prepares its rendering
  // resources for them there.
  effect->configure(sample_rate, channels, max_frames);
  effect->initialize();
  return effect;
}

void curve_every_sequence(kvhost::HostedEffect& effect) {
  for (const auto& parameter : effect.parameters()) {
    const auto& strings = parameter.value_strings;
    // The position among the value strings is the offset from the minimum: "Curve" third with a
    // minimum of 0 sets 2. Parameters without that string are left alone.
    const auto curve = std::find(strings.begin(), strings.end(), "Curve");
    if (parameter.name.starts_with("Sequence ") && parameter.name.ends_with(" Type") && curve != strings.end())
      effect.set_parameter(parameter.id, parameter.min + static_cast<float>(curve - strings.begin()));
  }
}

NoiseRenderer::NoiseRenderer(UInt32 channels, UInt32 max_frames, unsigned seed)
    : generator_(seed),
      input_(channels, std::vector<float>(max_frames)),
      output_(channels, std::vector<float>(max_frames)) {
  // These pointers stay valid only while the channel buffers are not resized.
  for (UInt32 c = 0; c < channels; ++c) {
    in_.push_back(input_[c].data());
    out_.push_back(output_[c].data());
  }
}

std::optional<std::string> NoiseRenderer::render(kvhost::HostedEffect& effect, UInt32 frames) {
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  // frames must not exceed the max_frames given to the constructor, or this writes past the
  // buffers.
  for (auto& channel : input_) std::generate_n(channel.begin(), frames, [&] { return noise(generator_); });
  const OSStatus status = effect.try_render(in_.data(), out_.data(), frames);
  if (status != noErr) return "render refused: " + kvhost::status_text(status);
  // The comparison is negated so that NaN, which compares false with everything, is reported too.
  for (std::size_t c = 0; c < output_.size(); ++c)
    for (UInt32 i = 0; i < frames; ++i)
      if (!(std::fabs(output_[c][i]) < kOutputBound))
        return "sample " + std::to_string(output_[c][i]) + " at frame " + std::to_string(frames_done_ + i) +
               ", channel " + std::to_string(c);
  // Makes reported positions count from the first slice: after slices of 512 and 100 frames, index
  // 5 is frame 617.
  frames_done_ += frames;
  return std::nullopt;
}

}  // namespace kvreliability
