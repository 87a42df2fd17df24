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
      previous(size - 1),
      wrapped(false) {}

unsigned KV_Fractional_Delay_Line_Core::positions_at(float new_rate) const { return positions_for(new_rate, seconds); }

void KV_Fractional_Delay_Line_Core::take_rate(float new_rate, unsigned new_size) {
  rate = new_rate;
  period = 1.0f / new_rate;
  size = new_size;
  max_delay = static_cast<float>(size - 1);
}

template <unsigned channels>
void KV_Fractional_Delay_Line_Base<channels>::empty(unsigned written) {
  const std::size_t floats = static_cast<std::size_t>(written) * kPerPosition;
  const std::size_t mirror = static_cast<std::size_t>(line.size) * kPerPosition;
  values.zero(0, floats);
  values.zero(mirror, mirror + floats);
}

template <unsigned channels>
KV_Fractional_Delay_Line_Base<channels>::KV_Fractional_Delay_Line_Base(float rate, float seconds)
    : line(rate, seconds), values(values_for(line.size)) {}

template <unsigned channels>
void KV_Fractional_Delay_Line_Base<channels>::set_sample_rate(float new_rate) {
  const bool rate_changed = new_rate != line.rate;
  const unsigned new_size = rate_changed ? line.positions_at(new_rate) : line.size;
  if (new_size != line.size)
    values = values_for(new_size);  // allocated before anything changes; a throw leaves the line as it was
  else
    empty(line.written());
  if (rate_changed) line.take_rate(new_rate, new_size);
  line.restart();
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
