#include "delay_lines.h"

#include <algorithm>

namespace {

// Longest line: keeps every position exact as a float, so the clamped delay
// can never round to a read before the store.
constexpr float kMaxPositions = 16777216.0f;

// ceilf(rate x seconds) positions, at least 2 so that a one-sample delay exists;
// a product that is not a number gives the shortest line.
unsigned positions_for(float rate, float seconds) {
  const float n = ceilf(rate * seconds);
  if (!(n >= 2.0f)) return 2;
  return static_cast<unsigned>(std::min(n, kMaxPositions));
}

}  // namespace

KV_Fractional_Delay_Line_Core::KV_Fractional_Delay_Line_Core(float rate, float seconds)
    : rate(rate), period(1.0f / rate), seconds(seconds), size(positions_for(rate, seconds)),
      max_delay(static_cast<float>(size - 1)), position(0), previous(size - 1) {}

bool KV_Fractional_Delay_Line_Core::change_rate(float new_rate) {
  const bool changed = new_rate != rate;
  if (changed) {
    rate = new_rate;
    period = 1.0f / new_rate;
    size = positions_for(new_rate, seconds);
    max_delay = static_cast<float>(size - 1);
  }
  restart();
  return changed;
}

namespace {

// Zeroes a store, reallocating it at 2 x size floats when the size changed.
void renew(std::vector<float>& store, unsigned size, bool resized) {
  if (resized) {
    store = std::vector<float>();
    store.assign(2 * static_cast<std::size_t>(size), 0.0f);
  } else {
    std::fill(store.begin(), store.end(), 0.0f);
  }
}

}  // namespace

KV_Fractional_Delay_Line_Linear_Interpolation_Mono::KV_Fractional_Delay_Line_Linear_Interpolation_Mono(float rate,
                                                                                                       float seconds)
    : line(rate, seconds), samples(2 * static_cast<std::size_t>(line.size)), differences(samples.size()) {}

void KV_Fractional_Delay_Line_Linear_Interpolation_Mono::set_sample_rate(float rate) {
  const bool resized = line.change_rate(rate);
  renew(samples, line.size, resized);
  renew(differences, line.size, resized);
}

KV_Fractional_Delay_Line_Linear_Interpolation_Stereo::KV_Fractional_Delay_Line_Linear_Interpolation_Stereo(
    float rate, float seconds)
    : line(rate, seconds),
      left_samples(2 * static_cast<std::size_t>(line.size)),
      right_samples(left_samples.size()),
      left_differences(left_samples.size()),
      right_differences(left_samples.size()) {}

void KV_Fractional_Delay_Line_Linear_Interpolation_Stereo::set_sample_rate(float rate) {
  const bool resized = line.change_rate(rate);
  for (auto* store : {&left_samples, &right_samples, &left_differences, &right_differences})
    renew(*store, line.size, resized);
}

KV_Sample_Delay_Line_Mono::KV_Sample_Delay_Line_Mono(unsigned capacity)
    : capacity(std::max(capacity, 1u)), length(this->capacity), samples(this->capacity) {}

void KV_Sample_Delay_Line_Mono::clear() { std::fill(samples.begin(), samples.end(), 0.0f); }

KV_Sample_Delay_Line_Stereo::KV_Sample_Delay_Line_Stereo(unsigned capacity)
    : capacity(std::max(capacity, 1u)), length(this->capacity), left_samples(this->capacity),
      right_samples(this->capacity) {}

void KV_Sample_Delay_Line_Stereo::clear() {
  std::fill(left_samples.begin(), left_samples.end(), 0.0f);
  std::fill(right_samples.begin(), right_samples.end(), 0.0f);
}
