#pragma once
// A ladder oversampler's filters for a vector block loop: the interpolation
// filter (lanes 0 to C - 1, one per channel) and the decimation filter (lanes
// C to 2 C - 1) of C channels, stepped at once, lane by lane as
// KV_LowPass_BiQuad_History::step does. The inputs and outputs one step before
// sit in lanes 0 to 2 C - 1 of x and y, those two steps before in the lanes
// above.

#include <array>

#include "core/lowpass_biquad.h"
#include "lane_types.h"

template <unsigned C>
struct KV_Oversampler_Lanes {
  static constexpr unsigned filters = 2 * C;
  using History = typename KV_Lane_Types<C>::Values;
  using Mask = typename KV_Lane_Types<C>::Mask;

  // Gathers the coefficients and the histories up[0] to up[C - 1] and down[0]
  // to down[C - 1] of the interpolation and the decimation filter.
  [[gnu::always_inline]] KV_Oversampler_Lanes(const KV_LowPass_BiQuad_Coefficients& ci,
                                              const KV_LowPass_BiQuad_Coefficients& cd,
                                              const KV_LowPass_BiQuad_History* up,
                                              const KV_LowPass_BiQuad_History* down) {
    std::array<float, 4> b0{};
    std::array<float, 2 * filters> b{}, a{}, xs{}, ys{};
    for (unsigned i = 0; i < filters; ++i) {
      const auto& c = i < C ? ci : cd;
      const auto& h = i < C ? up[i] : down[i - C];
      b0[i] = c.nb0;
      b[i] = c.nb1;
      b[filters + i] = c.nb2;
      a[i] = c.na1;
      a[filters + i] = c.na2;
      xs[i] = h.x1;
      xs[filters + i] = h.x2;
      ys[i] = h.y1;
      ys[filters + i] = h.y2;
    }
    nb0 = __builtin_bit_cast(KV_Four_Lanes, b0);
    nb = __builtin_bit_cast(History, b);
    na = __builtin_bit_cast(History, a);
    x = __builtin_bit_cast(History, xs);
    y = __builtin_bit_cast(History, ys);
  }

  // Puts the histories back.
  [[gnu::always_inline]] void store(KV_LowPass_BiQuad_History* up, KV_LowPass_BiQuad_History* down) const {
    for (unsigned i = 0; i < filters; ++i) (i < C ? up[i] : down[i - C]) = {y[i], y[filters + i], x[i], x[filters + i]};
  }

  [[gnu::always_inline]] KV_Four_Lanes step(KV_Four_Lanes in) {
    const History b = nb * x, a = na * y;
    const KV_Four_Lanes out = ((nb0 * in + newer(b)) + older(b)) - newer(a) - older(a);
    x = join(in, newer(x));
    y = join(out, newer(y));
    return out;
  }

  // The same, where only the interpolation filter, the decimation filter,
  // both or neither have an input: the others keep their history.
  [[gnu::always_inline]] KV_Four_Lanes step(KV_Four_Lanes in, bool interpolating, bool decimating) {
    const History old_x = x, old_y = y;
    const KV_Four_Lanes out = step(in);
    const Mask active =
        (interpolating ? interpolation_lanes() : Mask{}) | (decimating ? ~interpolation_lanes() : Mask{});
    x = active ? x : old_x;
    y = active ? y : old_y;
    return out;
  }

  [[gnu::always_inline]] static Mask interpolation_lanes() {
    if constexpr (C == 1) {
      return Mask{-1, 0, -1, 0};
    } else {
      return Mask{-1, -1, 0, 0, -1, -1, 0, 0};
    }
  }
  [[gnu::always_inline]] static KV_Four_Lanes newer(History v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
  [[gnu::always_inline]] static KV_Four_Lanes older(History v) {
    if constexpr (C == 1) {
      return __builtin_shufflevector(v, v, 2, 3, 2, 3);
    } else {
      return __builtin_shufflevector(v, v, 4, 5, 6, 7);
    }
  }
  // The lanes of the newest one step before and the older ones above.
  [[gnu::always_inline]] static History join(KV_Four_Lanes newest, KV_Four_Lanes older) {
    if constexpr (C == 1) {
      return __builtin_shufflevector(newest, older, 0, 1, 4, 5);
    } else {
      return __builtin_shufflevector(newest, older, 0, 1, 2, 3, 4, 5, 6, 7);
    }
  }

  KV_Four_Lanes nb0;
  History nb, na;  // nb1 then nb2, na1 then na2
  History x, y;
};
