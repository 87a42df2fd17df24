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
    : rate(rate),
      period(1.0f / rate),
      seconds(seconds),
      size(positions_for(rate, seconds)),
      max_delay(static_cast<float>(size - 1)),
      position(0),
      previous(size - 1) {}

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

template <unsigned channels>
KV_Fractional_Delay_Line_Base<channels>::KV_Fractional_Delay_Line_Base(float rate, float seconds)
    : line(rate, seconds) {
  for (unsigned c = 0; c < channels; ++c) {
    samples[c].assign(2 * static_cast<std::size_t>(line.size), 0.0f);
    differences[c].assign(2 * static_cast<std::size_t>(line.size), 0.0f);
  }
}

template <unsigned channels>
void KV_Fractional_Delay_Line_Base<channels>::set_sample_rate(float rate) {
  const bool resized = line.change_rate(rate);
  for (unsigned c = 0; c < channels; ++c) {
    renew(samples[c], line.size, resized);
    renew(differences[c], line.size, resized);
  }
}

template class KV_Fractional_Delay_Line_Base<1>;
template class KV_Fractional_Delay_Line_Base<2>;

template <unsigned channels>
KV_Sample_Delay_Line_Base<channels>::KV_Sample_Delay_Line_Base(unsigned capacity) : capacity(std::max(capacity, 1u)) {
  for (auto& store : samples) store.assign(this->capacity, 0.0f);
}

template <unsigned channels>
void KV_Sample_Delay_Line_Base<channels>::clear() {
  for (auto& store : samples) std::fill(store.begin(), store.end(), 0.0f);
}

template class KV_Sample_Delay_Line_Base<1>;
template class KV_Sample_Delay_Line_Base<2>;
