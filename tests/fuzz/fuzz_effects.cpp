/*
 * Opens a product chosen by a byte of fuzz input, renders seeded noise through it and aborts the
 * process at the first block that fails, which is how a fuzzer learns of a failure. FuzzInput
 * walks the raw bytes with one offset that all its reads move forward, so the order of reads in a
 * target is its input format. The bundle list and the Curve settings are kept from one input to
 * the next, while the effect is opened anew each time.
 */
#include "fuzz_effects.h"

#include "suite_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace kvfuzz {
namespace {

constexpr unsigned kNoiseSeed = 15;  // the same noise for every input, so a crash replays

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
  std::abort();
}

}  // namespace

std::uint8_t FuzzInput::byte() { return offset_ < size_ ? data_[offset_++] : 0; }

// Any bit pattern can come out, NaN and infinities included, so a target that needs finite values
// has to test for them.
float FuzzInput::number() {
  std::uint8_t bytes[sizeof(float)];
  for (auto& b : bytes) b = byte();
  float value = 0.0f;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

std::vector<std::uint8_t> FuzzInput::rest() {
  std::vector<std::uint8_t> left(data_ + std::min(offset_, size_), data_ + size_);
  offset_ = size_;
  return left;
}

const std::vector<std::filesystem::path>& effect_bundles() {
  static const std::vector<std::filesystem::path> bundles = kvreliability::suite_bundles();
  return bundles;
}

namespace {

// The IDs of a product's "Sequence N Type" parameters and the value that means Curve, looked up
// once per product: the lookup costs more than the rest of an input's work.
struct CurveSetting {
  std::vector<AudioUnitParameterID> ids;
  std::vector<float> values;
};

CurveSetting find_curve_setting(const kvhost::HostedEffect& effect) {
  CurveSetting setting;
  for (const auto& parameter : effect.parameters()) {
    const auto& strings = parameter.value_strings;
    const auto curve = std::find(strings.begin(), strings.end(), "Curve");
    if (parameter.name.starts_with("Sequence ") && parameter.name.ends_with(" Type") && curve != strings.end()) {
      setting.ids.push_back(parameter.id);
      // The value is the string's place counted from the minimum: with a minimum of 0 and Curve
      // third in the list, 0 + 2 = 2.
      setting.values.push_back(parameter.min + static_cast<float>(curve - strings.begin()));
    }
  }
  return setting;
}

}  // namespace

std::unique_ptr<kvhost::HostedEffect> open_effect(std::uint8_t pick, UInt32 channels) {
  const auto& bundles = effect_bundles();
  const std::size_t index = pick % bundles.size();
  auto effect = std::make_unique<kvhost::HostedEffect>(bundles[index]);
  effect->configure(kSampleRate, channels, kMaxFrames);
  effect->initialize();
  static std::vector<std::optional<CurveSetting>> settings(bundles.size());
  // An empty optional means not looked up yet; a product without such parameters stores empty
  // lists and is not searched again.
  if (!settings[index]) settings[index] = find_curve_setting(*effect);
  for (std::size_t i = 0; i < settings[index]->ids.size(); ++i)
    effect->set_parameter(settings[index]->ids[i], settings[index]->values[i]);
  return effect;
}

void render_and_check(kvhost::HostedEffect& effect, UInt32 channels, UInt32 frames, unsigned blocks) {
  kvreliability::NoiseRenderer renderer(channels, frames, kNoiseSeed);
  for (unsigned block = 0; block < blocks; ++block)
    if (auto failure = renderer.render(effect, frames)) fail(effect.name() + ": " + *failure);
}

}  // namespace kvfuzz
