#pragma once
// What the effect fuzz targets share: the suite's effects opened the way a host opens them, input
// bytes taken apart, and a render whose every sample must be finite and bounded.

#include "hosted_effect.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace kvfuzz {

constexpr double kSampleRate = 44100.0;
constexpr UInt32 kMaxFrames = 512;
// What a target renders after its input: the first slice runs the control update, each slice
// takes the newest records, and the evaluator runs over every sample. Short, so that a second of
// fuzzing tries many inputs.
constexpr UInt32 kSliceFrames = 64;
constexpr unsigned kSlices = 4;

// The fuzz input read front to back; past its end every read gives zeros.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte();
  float number();  // the next four bytes as a float, in native byte order
  // Whatever is left, consumed.
  std::vector<std::uint8_t> rest();
  bool empty() const { return offset_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// The suite's products' bundles in their fixed order (Dorn, Pell, VixV2).
const std::vector<std::filesystem::path>& effect_bundles();

// The product a byte picks (its place in the suite, modulo the count), opened, configured for
// `channels` at kSampleRate and kMaxFrames, initialized, and with every sequence set to Curve so
// the evaluator runs on every block.
std::unique_ptr<kvhost::HostedEffect> open_effect(std::uint8_t pick, UInt32 channels);

// Renders `blocks` slices of `frames` of fixed noise within ±1, and aborts with a message unless
// the effect renders and every output sample is finite and below the suite's output bound
// (kvreliability::kOutputBound) in magnitude.
void render_and_check(kvhost::HostedEffect& effect, UInt32 channels, UInt32 frames, unsigned blocks);

}  // namespace kvfuzz
