#pragma once
// Runs a ladder's stages at twice the sample rate: each input sample and then a
// zero pass through the interpolation filter, the stages run on both
// sub-samples, both results pass through the decimation filter and the second
// is kept. No gain makes up for the inserted zero, so the stages see the input
// at half level. Channels is 1 or 2; each filter has one set of coefficients
// and one history per channel, stepped here so that a block loop can keep them
// in registers.
//
// The N stages of a block run skewed: in step t, stage j works on sub-sample
// t - j (run) or t - 1 - skew j (run_lanes). Stages hold separate state, so
// every stage sees exactly the sub-samples it would see running each one
// through stages 1 to N in turn, in the same order; but the N recurrences no
// longer wait on one another, and the processor overlaps them.

#include <array>
#include <type_traits>

#include "core/lowpass_biquad.h"
#include "lane_types.h"

template <unsigned Channels>
class KV_Ladder_Oversampler {
 public:
  // oversampled_period: T / 2; rate: the base rate 1 / T.
  KV_Ladder_Oversampler(float oversampled_period, float rate)
      : interpolation(oversampled_period), decimation(oversampled_period) {
    set_base_rate(rate);
  }

  // Both filters at a quarter of the base rate, Q 0.95: they keep the audio band
  // and stop the images around the base rate. Leaves their period alone.
  void set_base_rate(float rate) {
    interpolation.set_cutoff(rate * 0.25f);
    interpolation.set_q(0.95f);
    decimation.set_cutoff(rate * 0.25f);
    decimation.set_q(0.95f);
  }

  // Hands both filters the (new) oversampled period and clears their history.
  void reset(float oversampled_period) {
    interpolation.set_period(oversampled_period);
    decimation.set_period(oversampled_period);
    up = {};
    down = {};
  }

  // Mono, in place, skewed by one sub-sample: stage(j, w) runs stage j (0 to
  // N - 1) on its input w and returns the value it passes on.
  template <unsigned N, class Stage>
  void run(float* io, unsigned n, Stage&& stage) {
    static_assert(Channels == 1);
    float in[N] = {};  // in[j]: the sub-sample waiting for stage j
    run_steps<N>(2 * n, [&](unsigned t, auto all_active) {
      if (t < 2 * n) in[0] = up[0].step(interpolation, t % 2 == 0 ? io[t / 2] : 0.0f);
        // Last stage first, so that each takes its input before the stage in
        // front of it hands on the next one.
#pragma GCC unroll 4
      for (unsigned r = 0; r < N; ++r) {
        const unsigned j = N - 1 - r;
        if (!all_active && (t < j || t - j >= 2 * n)) continue;
        const float y = stage(j, in[j]);
        if (j + 1 < N) {
          in[j + 1] = y;
        } else {
          const float out = down[0].step(decimation, y);
          if ((t - j) % 2 == 1) io[(t - j) / 2] = out;
        }
      }
    });
  }

  // Stereo, in place: stage(j, channel, w) as above, channel 0 left, 1 right.
  template <unsigned N, class Stage>
  void run(float* left, float* right, unsigned n, Stage&& stage) {
    static_assert(Channels == 2);
    float in_left[N] = {}, in_right[N] = {};
    run_steps<N>(2 * n, [&](unsigned t, auto all_active) {
      if (t < 2 * n) {
        const bool even = t % 2 == 0;
        in_left[0] = up[0].step(interpolation, even ? left[t / 2] : 0.0f);
        in_right[0] = up[1].step(interpolation, even ? right[t / 2] : 0.0f);
      }
#pragma GCC unroll 4
      for (unsigned r = 0; r < N; ++r) {
        const unsigned j = N - 1 - r;
        if (!all_active && (t < j || t - j >= 2 * n)) continue;
        const float y_left = stage(j, 0u, in_left[j]);
        const float y_right = stage(j, 1u, in_right[j]);
        if (j + 1 < N) {
          in_left[j + 1] = y_left;
          in_right[j + 1] = y_right;
        } else {
          const float out_left = down[0].step(decimation, y_left);
          const float out_right = down[1].step(decimation, y_right);
          if ((t - j) % 2 == 1) {
            left[(t - j) / 2] = out_left;
            right[(t - j) / 2] = out_right;
          }
        }
      }
    });
  }

  // Packed stages of the channels first to first + C - 1, C = Lanes::channels,
  // in place on io[0] to io[C - 1]: in each step, lanes.step(in) (or
  // lanes.step(in, from, to) while the chain fills and drains, with stages from
  // to to - 1 at work) runs every stage on its input and returns their outputs.
  //
  // In step t, stage j works on sub-sample t - 1 - skew j: its input is what
  // stage j - 1 returned skew steps before, so that the long path through the
  // clipper and across the stages spans skew steps and the recurrence of each
  // stage alone sets the pace. The interpolation filter hands stage 1 the
  // sub-sample of the step before. The decimation filter takes the last
  // stage's output of skew steps before, in the same vector operations as the
  // interpolation filter, and so adds nothing to that longest path.
  template <unsigned N, unsigned skew, class Lanes>
  [[gnu::always_inline]] void run_lanes(float* const* io, unsigned n, Lanes& lanes, unsigned first) {
    constexpr unsigned C = Lanes::channels;
    if (n == 0) return;
    constexpr unsigned delay = 1 + skew * N;  // steps from interpolating a sub-sample to decimating it
    using Values = typename Lanes::Values;
    const unsigned sub_samples = 2 * n;
    Filter_Lanes<C> filters(interpolation, decimation, &up[first], &down[first]);
    Values older[skew] = {};       // the stages' outputs of the last skew steps, latest first
    KV_Four_Lanes interpolated{};  // the interpolation filter's output of the step before
    auto step = [&](unsigned t, auto all_active) __attribute__((always_inline)) {
      KV_Four_Lanes in = Lanes::template last_stage<N>(older[skew - 1]);
      for (unsigned ch = 0; ch < C; ++ch) in[ch] = t % 2 == 0 && t < sub_samples ? io[ch][t / 2] : 0.0f;
      KV_Four_Lanes filtered;
      if constexpr (all_active) {
        filtered = filters.step(in);
      } else {
        filtered = filters.step(in, t < sub_samples, t >= delay);
      }
      // Both sub-samples of a frame are written; the second, written last, stays.
      if (all_active || t >= delay)
        for (unsigned ch = 0; ch < C; ++ch) io[ch][(t - delay) / 2] = filtered[C + ch];
      const Values stage_in = Lanes::inputs(older[skew - 1], interpolated);
      interpolated = filtered;
      Values out;
      if constexpr (all_active) {
        out = lanes.step(stage_in);
      } else {
        const unsigned from = t <= sub_samples ? 0 : (t - 1 - sub_samples) / skew + 1;
        const unsigned to = t == 0 ? 0 : (t - 1) / skew + 1 < N ? (t - 1) / skew + 1 : N;
        out = lanes.step(stage_in, from, to);
      }
      for (unsigned i = skew - 1; i > 0; --i) older[i] = older[i - 1];
      older[0] = out;
    };
    // Steps delay to sub_samples - 1 have every stage and both filters at work.
    // Step sub_samples, the last of stage 1, keeps the stages' high-pass values,
    // like every step that ends the block of a later stage.
    const unsigned full_to = sub_samples > delay ? sub_samples : delay;
    for (unsigned t = 0; t < delay; ++t) step(t, std::false_type{});
    for (unsigned t = delay; t < full_to; ++t) step(t, std::true_type{});
    for (unsigned t = full_to; t < sub_samples + delay; ++t) step(t, std::false_type{});
    filters.store(&up[first], &down[first]);
  }

  const KV_LowPass_BiQuad_Coefficients& interpolation_coefficients() const { return interpolation; }
  const KV_LowPass_BiQuad_Coefficients& decimation_coefficients() const { return decimation; }

 private:
  using Histories = std::array<KV_LowPass_BiQuad_History, Channels>;

  // KV_LowPass_BiQuad_History::step of the interpolation filter (lanes 0 to
  // C - 1, one per channel) and of the decimation filter (lanes C to 2 C - 1)
  // of C channels at once, lane by lane. The inputs and outputs one step before
  // sit in lanes 0 to 2 C - 1 of x and y, those two steps before in the lanes
  // above.
  template <unsigned C>
  struct Filter_Lanes {
    static constexpr unsigned filters = 2 * C;
    using History = typename KV_Lane_Types<C>::Values;
    using Mask = typename KV_Lane_Types<C>::Mask;

    [[gnu::always_inline]] Filter_Lanes(const KV_LowPass_BiQuad_Coefficients& ci,
                                        const KV_LowPass_BiQuad_Coefficients& cd, const KV_LowPass_BiQuad_History* up,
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

    [[gnu::always_inline]] void store(KV_LowPass_BiQuad_History* up, KV_LowPass_BiQuad_History* down) const {
      for (unsigned i = 0; i < filters; ++i)
        (i < C ? up[i] : down[i - C]) = {y[i], y[filters + i], x[i], x[filters + i]};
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

  // Steps t = 0 to sub_samples + N - 2. Only steps N - 1 to sub_samples - 1 have
  // every stage at work; the ones before fill the chain, the ones after drain it.
  template <unsigned N, class Step>
  static void run_steps(unsigned sub_samples, Step&& step) {
    const unsigned full_from = N - 1;
    const unsigned full_to = sub_samples > full_from ? sub_samples : full_from;
    for (unsigned t = 0; t < full_from; ++t) step(t, std::false_type{});
    for (unsigned t = full_from; t < full_to; ++t) step(t, std::true_type{});
    for (unsigned t = full_to; t < sub_samples + N - 1; ++t) step(t, std::false_type{});
  }

  KV_LowPass_BiQuad_Coefficients interpolation;
  KV_LowPass_BiQuad_Coefficients decimation;
  Histories up{}, down{};  // of the interpolation and the decimation filter
};
