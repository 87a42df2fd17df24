#pragma once
// What the packed block loops of both ladder families share: the lane layout,
// lane Channels j + c for stage j of channel c, and the soft clipper lane by
// lane.
//
// Values has 4 lanes per channel: one SSE register for one channel, one AVX
// register for two.

#include <bit>
#include <cstdint>

#include "lane_types.h"
#include "soft_clipper.h"

template <unsigned Channels>
struct KV_Stage_Lanes {
  static constexpr unsigned channels = Channels;
  using Values = typename KV_Lane_Types<Channels>::Values;
  using Mask = typename KV_Lane_Types<Channels>::Mask;
  using Channel_Values = KV_Four_Lanes;  // channel c in lane c

  static constexpr unsigned lane(unsigned stage, unsigned channel) { return Channels * stage + channel; }

  [[gnu::always_inline]] static Values broadcast(float x) { return Values{} + x; }

  // The inputs of a step: x for stage 1 and, for stage j + 1, out of stage j.
  [[gnu::always_inline]] static Values inputs(Values out, Channel_Values x) {
    if constexpr (Channels == 1) {
      return __builtin_shufflevector(out, x, 4, 0, 1, 2);
    } else {
      const Values shifted = __builtin_shufflevector(out, out, 0, 1, 0, 1, 2, 3, 4, 5);
      const Values x_twice = __builtin_shufflevector(x, x, 0, 1, 2, 3, 0, 1, 2, 3);
      return __builtin_shufflevector(shifted, x_twice, 8, 9, 2, 3, 4, 5, 6, 7);
    }
  }

  // Stage N's outputs: lane c and lane Channels + c hold channel c's.
  template <unsigned N>
  [[gnu::always_inline]] static Channel_Values last_stage(Values out) {
    if constexpr (Channels == 1) {
      return __builtin_shufflevector(out, out, N - 1, N - 1, N - 1, N - 1);
    } else {
      return __builtin_shufflevector(out, out, 2 * N - 2, 2 * N - 1, 2 * N - 2, 2 * N - 1);
    }
  }

  // All bits set in the lanes of stages from to to - 1.
  [[gnu::always_inline]] static Mask stages_between(unsigned from, unsigned to) {
    const Mask stage = stage_of_lane();
    return (stage >= static_cast<std::int32_t>(from)) & (stage < static_cast<std::int32_t>(to));
  }

 private:
  [[gnu::always_inline]] static Mask stage_of_lane() {
    if constexpr (Channels == 1) {
      return Mask{0, 1, 2, 3};
    } else {
      return Mask{0, 0, 1, 1, 2, 2, 3, 3};
    }
  }
};

// KV_Soft_Clipper::clip, lane by lane: the cubic of min(|x|, knee) with the
// sign of x.
template <unsigned Channels>
struct KV_Clipper_Lanes {
  using Values = typename KV_Stage_Lanes<Channels>::Values;
  using Mask = typename KV_Stage_Lanes<Channels>::Mask;

  [[gnu::always_inline]] explicit KV_Clipper_Lanes(const KV_Soft_Clipper& clipper)
      : a(KV_Stage_Lanes<Channels>::broadcast(clipper.coeff_a())),
        b(KV_Stage_Lanes<Channels>::broadcast(clipper.coeff_b())),
        c(KV_Stage_Lanes<Channels>::broadcast(clipper.coeff_c())),
        knee(KV_Stage_Lanes<Channels>::broadcast(clipper.knee())) {}

  [[gnu::always_inline]] Values clip(Values x) const {
    constexpr std::int32_t sign = std::bit_cast<std::int32_t>(0x80000000u);
    const Mask bits = __builtin_bit_cast(Mask, x);
    const Values magnitude = __builtin_bit_cast(Values, bits & ~sign);
    const Values m = knee < magnitude ? knee : magnitude;  // std::min(|x|, knee)
    const Values y = ((a * m + b) * m + c) * m;
    return __builtin_bit_cast(Values, (__builtin_bit_cast(Mask, y) & ~sign) | (bits & sign));
  }

  Values a, b, c, knee;
};
