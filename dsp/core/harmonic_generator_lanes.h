#pragma once
// The harmonic generators' block loop in vector lanes: both channels of a
// frame side by side in float lanes for the BiQuads and the delay-line reads,
// the four taps of a voice's frame (two taps for each of its two doubled-rate
// samples) side by side for their ramps, weights and delays, in double where
// the one-tap steps compute in double. Lane by lane the arithmetic is the
// one-tap step's, in the same order, to the bit. Only
// harmonic_generator_effect.cpp includes this.

#include <cstdint>
#include <type_traits>

#include "delay_lines.h"
#include "harmonic_generator_effect.h"
#include "lane_memory.h"
#include "lowpass_biquad.h"

namespace kv_harmonic_lanes {

using Floats2 = float __attribute__((vector_size(8)));
using Doubles2 = double __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));

// One instant of every channel: a float (Mono) or the left and right lanes.
template <unsigned channels>
using Frame = std::conditional_t<channels == 1, float, Floats2>;

using kv_lanes::load;
using kv_lanes::store;

template <class F>
[[gnu::always_inline]] inline F gather(const float* const* io, unsigned i) {
  if constexpr (std::is_same_v<F, float>)
    return io[0][i];
  else
    return F{io[0][i], io[1][i]};
}

[[gnu::always_inline]] inline void scatter(float* const* io, unsigned i, float y) { io[0][i] = y; }
[[gnu::always_inline]] inline void scatter(float* const* io, unsigned i, Floats2 y) {
  io[0][i] = y[0];
  io[1][i] = y[1];
}

// A BiQuad's history of every channel, in lanes.
template <class F>
struct History : KV_LowPass_BiQuad_History_Of<F> {
  static constexpr unsigned kLanes = sizeof(F) / sizeof(float);

  template <class Filter>
  [[gnu::always_inline]] static History of(Filter& filter) {
    float v[4][kLanes];
    for (unsigned ch = 0; ch < kLanes; ++ch) {
      const KV_LowPass_BiQuad_History& h = filter.history(ch);
      v[0][ch] = h.y1;
      v[1][ch] = h.y2;
      v[2][ch] = h.x1;
      v[3][ch] = h.x2;
    }
    return {{load<F>(v[0]), load<F>(v[1]), load<F>(v[2]), load<F>(v[3])}};
  }
  template <class Filter>
  [[gnu::always_inline]] void put_back(Filter& filter) const {
    float v[4][kLanes];
    store(v[0], this->y1);
    store(v[1], this->y2);
    store(v[2], this->x1);
    store(v[3], this->x2);
    for (unsigned ch = 0; ch < kLanes; ++ch) filter.history(ch) = {v[0][ch], v[1][ch], v[2][ch], v[3][ch]};
  }
};

// Where the four taps of one frame land: lanes 0 and 1 are taps a and b of
// the first doubled-rate sample, lanes 2 and 3 those of the second.
struct Taps {
  Floats4 weight;  // the bell of each tap's ramp phase
  Ints4 whole;     // the delay's whole samples
  Floats4 c;       // the weight of the stored difference
};

// The voice's two ramps as double lanes, and the taps they give.
class Sweep {
 public:
  [[gnu::always_inline]] Sweep(KV_Harmonic_Voice& voice, float window, float minimum_delay,
                               const KV_Fractional_Delay_Line_Core& line)
      : phase{voice.tap_ramp(0).running_phase(), voice.tap_ramp(1).running_phase()},
        increment{voice.tap_ramp(0).phase_increment(), voice.tap_ramp(1).phase_increment()},
        window(window),
        minimum_delay(minimum_delay),
        rate(line.rate),
        max_delay(line.max_delay),
        down(voice.sweeps_down()) {}

  [[gnu::always_inline]] void put_back(KV_Harmonic_Voice& voice) const {
    voice.tap_ramp(0).continue_from(phase[0]);
    voice.tap_ramp(1).continue_from(phase[1]);
  }

  // Two ticks of both ramps, and the four taps at their phases: the steps of
  // KV_Ramp_LFO::tick and crossfade_window, then each tap's delay (growing
  // from the short end when sweeping down, shrinking from the long end
  // otherwise) and the steps of KV_Fractional_Delay_Line_Core::tap.
  [[gnu::always_inline]] Taps next() {
    const Doubles2 first = tick();
    const Doubles2 second = tick();
    const Floats4 p = __builtin_convertvector(Doubles4{first[0], first[1], second[0], second[1]}, Floats4);
    const Doubles4 x = __builtin_convertvector(p, Doubles4);
    const Doubles4 v = (1.0 - x) * x;
    const Doubles4 w = (32.0 * v + 8.0) * (v * v);
    const Floats4 delay =
        down ? p * window + minimum_delay : __builtin_convertvector((1.0 - x) * window + minimum_delay, Floats4);
    Floats4 m = rate * delay;
    m = m >= 1.0f ? m : Floats4{} + 1.0f;  // NaN goes to the short end
    m = m > max_delay ? Floats4{} + max_delay : m;
    const Ints4 whole = __builtin_convertvector(m, Ints4);  // m lies in 1 ... 2^24: truncation is floorf(m)
    return {__builtin_convertvector(w, Floats4), whole, __builtin_convertvector(whole, Floats4) - m + 1.0f};
  }

 private:
  [[gnu::always_inline]] Doubles2 tick() {
    const Doubles2 value = phase;
    const Doubles2 p = phase + increment;
    phase = p > 1.0 ? p - 1.0 : p;
    return value;
  }

  Doubles2 phase, increment;
  float window, minimum_delay, rate, max_delay;
  bool down;
};

// A fractional line's positions in registers over a block: the writes and
// interpolated reads of KV_Fractional_Delay_Line_Base with every channel in
// lanes.
template <class F, unsigned channels>
struct Line_Cursor {
  static constexpr unsigned kPerPosition = 2 * channels;  // the samples, then the differences

  template <class Line>
  [[gnu::always_inline]] explicit Line_Cursor(Line& l) : line(l.positions()), values(l.store_data()) {}

  [[gnu::always_inline]] float* at(unsigned p) const { return values + static_cast<std::size_t>(p) * kPerPosition; }

  [[gnu::always_inline]] void write(F x) {
    const F difference = x - load<F>(at(line.previous));
    for (float* place : {at(line.position), at(line.size + line.position)}) {
      store(place, x);
      store(place + channels, difference);
    }
    line.advance();
  }

  // The weighted sum of taps `first` and `first + 1`, read at the line's
  // position now.
  [[gnu::always_inline]] F mix(const Taps& t, unsigned first) const {
    return t.weight[first] * read(t, first) + t.weight[first + 1] * read(t, first + 1);
  }

  KV_Fractional_Delay_Line_Core line;
  float* values;

 private:
  [[gnu::always_inline]] F read(const Taps& t, unsigned k) const {
    const unsigned i = line.size + line.position - static_cast<unsigned>(t.whole[k]);
    return t.c[k] * load<F>(at(i) + channels) + load<F>(at(i - 1));
  }
};

}  // namespace kv_harmonic_lanes
