#pragma once
// Runs a ladder's stages at twice the sample rate: each input sample and then a
// zero pass through the interpolation filter, the stages run on both
// sub-samples, both results pass through the decimation filter and the second
// is kept. No gain makes up for the inserted zero, so the stages see the input
// at half level. BiQuad is KV_LowPass_BiQuad_Mono or KV_LowPass_BiQuad_Stereo,
// Channels 1 or 2: the two BiQuads hold the coefficients, the oversampler the
// histories of every channel, so that a block loop can keep them in registers.
//
// The N stages of a block run skewed: in step t, stage j works on sub-sample
// t - skew j. Stages hold separate state, so every stage sees exactly the
// sub-samples it would see running each one through stages 1 to N in turn, in
// the same order; but the N recurrences no longer wait on one another, and the
// processor overlaps them.

#include <array>
#include <type_traits>

#include "core/lowpass_biquad.h"

template <class BiQuad, unsigned Channels>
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
    interpolation.set_frequency(rate * 0.25f);
    interpolation.set_q(0.95f);
    decimation.set_frequency(rate * 0.25f);
    decimation.set_q(0.95f);
  }

  // Hands both filters the (new) oversampled period and clears their history.
  void reset(float oversampled_period) {
    interpolation.set_sample_period(oversampled_period);
    decimation.set_sample_period(oversampled_period);
    up = {};
    down = {};
  }

  // Mono, in place, skewed by one sub-sample: stage(j, w) runs stage j (0 to
  // N - 1) on its input w and returns the value it passes on.
  template <unsigned N, class Stage>
  void run(float* io, unsigned n, Stage&& stage) {
    static_assert(Channels == 1);
    const auto& ci = interpolation.coefficients();
    const auto& cd = decimation.coefficients();
    float in[N] = {};  // in[j]: the sub-sample waiting for stage j
    run_steps<N>(2 * n, [&](unsigned t, auto all_active) {
      if (t < 2 * n) in[0] = up[0].step(ci, t % 2 == 0 ? io[t / 2] : 0.0f);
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
          const float out = down[0].step(cd, y);
          if ((t - j) % 2 == 1) io[(t - j) / 2] = out;
        }
      }
    });
  }

  // Stereo, in place: stage(j, channel, w) as above, channel 0 left, 1 right.
  template <unsigned N, class Stage>
  void run(float* left, float* right, unsigned n, Stage&& stage) {
    static_assert(Channels == 2);
    const auto& ci = interpolation.coefficients();
    const auto& cd = decimation.coefficients();
    float in_left[N] = {}, in_right[N] = {};
    run_steps<N>(2 * n, [&](unsigned t, auto all_active) {
      if (t < 2 * n) {
        const bool even = t % 2 == 0;
        in_left[0] = up[0].step(ci, even ? left[t / 2] : 0.0f);
        in_right[0] = up[1].step(ci, even ? right[t / 2] : 0.0f);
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
          const float out_left = down[0].step(cd, y_left);
          const float out_right = down[1].step(cd, y_right);
          if ((t - j) % 2 == 1) {
            left[(t - j) / 2] = out_left;
            right[(t - j) / 2] = out_right;
          }
        }
      }
    });
  }

  // Packed stages, in place on the channels io[0] to io[Channels - 1], skewed by
  // skew sub-samples: in each step, lanes.step(in) (or lanes.step(in, from, to)
  // while the chain fills and drains, with stages from to to - 1 at work) runs
  // every stage on its input and returns their outputs. Stage j's input is
  // what stage j - 1 returned skew steps before, so that the long path through
  // the clipper and across the stages spans skew steps and the recurrence of
  // each stage alone sets the pace.
  template <unsigned N, unsigned skew, class Lanes>
  [[gnu::always_inline]] void run_lanes(float* const* io, unsigned n, Lanes& lanes) {
    static_assert(Lanes::channels == Channels);
    constexpr unsigned lag = skew * (N - 1);  // steps from stage 1 to stage N
    using Values = typename Lanes::Values;
    const unsigned sub_samples = 2 * n;
    Channel_Lanes_BiQuad up_lanes(interpolation.coefficients(), up);
    Channel_Lanes_BiQuad down_lanes(decimation.coefficients(), down);
    Values older[skew] = {};  // the outputs of the last skew steps, latest first
    auto step = [&](unsigned t, auto all_active) __attribute__((always_inline)) {
      Channel_Lanes x{};
      if (all_active || t < sub_samples) {
        Channel_Lanes u{};
        if (t % 2 == 0)
          for (unsigned ch = 0; ch < Channels; ++ch) u[ch] = io[ch][t / 2];
        x = up_lanes.step(u);
      }
      Values in = Lanes::shift(older[skew - 1]);
      for (unsigned ch = 0; ch < Channels; ++ch) in[Lanes::lane(ch, 0)] = x[ch];
      Values out;
      if constexpr (all_active) {
        out = lanes.step(in);
      } else {
        const unsigned from = t < sub_samples ? 0 : (t - sub_samples) / skew + 1;
        const unsigned to = t / skew + 1 < N ? t / skew + 1 : N;
        out = lanes.step(in, from, to);
      }
      for (unsigned i = skew - 1; i > 0; --i) older[i] = older[i - 1];
      older[0] = out;
      if (all_active || t >= lag) {
        Channel_Lanes y{};
        for (unsigned ch = 0; ch < Channels; ++ch) y[ch] = out[Lanes::lane(ch, N - 1)];
        y = down_lanes.step(y);
        // Both sub-samples of a frame are written; the second, written last, stays.
        for (unsigned ch = 0; ch < Channels; ++ch) io[ch][(t - lag) / 2] = y[ch];
      }
    };
    const unsigned full_to = sub_samples > lag ? sub_samples : lag;
    for (unsigned t = 0; t < lag; ++t) step(t, std::false_type{});
    for (unsigned t = lag; t < full_to; ++t) step(t, std::true_type{});
    for (unsigned t = full_to; t < sub_samples + lag; ++t) step(t, std::false_type{});
    up_lanes.store(up);
    down_lanes.store(down);
  }

  const BiQuad& interpolation_biquad() const { return interpolation; }
  const BiQuad& decimation_biquad() const { return decimation; }

 private:
  using Histories = std::array<KV_LowPass_BiQuad_History, Channels>;

  // One value per channel, channel c in lane c.
  using Channel_Lanes = float __attribute__((vector_size(16)));

  // KV_LowPass_BiQuad_History::step on every channel at once, lane by lane.
  // The two inputs and the two outputs before share a register each: the
  // older in lanes Channels to 2 Channels - 1.
  struct Channel_Lanes_BiQuad {
    [[gnu::always_inline]] Channel_Lanes_BiQuad(const KV_LowPass_BiQuad_Coefficients& c, const Histories& h)
        : nb0(Channel_Lanes{} + c.nb0) {
      for (unsigned ch = 0; ch < Channels; ++ch) {
        nb[ch] = c.nb1;
        nb[Channels + ch] = c.nb2;
        na[ch] = c.na1;
        na[Channels + ch] = c.na2;
        x[ch] = h[ch].x1;
        x[Channels + ch] = h[ch].x2;
        y[ch] = h[ch].y1;
        y[Channels + ch] = h[ch].y2;
      }
    }
    [[gnu::always_inline]] void store(Histories& h) const {
      for (unsigned ch = 0; ch < Channels; ++ch) h[ch] = {y[ch], y[Channels + ch], x[ch], x[Channels + ch]};
    }
    [[gnu::always_inline]] Channel_Lanes step(Channel_Lanes in) {
      const Channel_Lanes b = nb * x, a = na * y;
      const Channel_Lanes out = ((nb0 * in + b) + older_half(b)) - a - older_half(a);
      x = newer_first(in, x);
      y = newer_first(out, y);
      return out;
    }

    // Lanes Channels to 2 Channels - 1 moved to lanes 0 to Channels - 1.
    [[gnu::always_inline]] static Channel_Lanes older_half(Channel_Lanes v) {
      if constexpr (Channels == 1) {
        return __builtin_shufflevector(v, v, 1, 1, 2, 3);
      } else {
        return __builtin_shufflevector(v, v, 2, 3, 2, 3);
      }
    }
    // Lanes 0 to Channels - 1 of newest, then the same of older.
    [[gnu::always_inline]] static Channel_Lanes newer_first(Channel_Lanes newest, Channel_Lanes older) {
      if constexpr (Channels == 1) {
        return __builtin_shufflevector(newest, older, 0, 4, 2, 3);
      } else {
        return __builtin_shufflevector(newest, older, 0, 1, 4, 5);
      }
    }

    Channel_Lanes nb0, nb{}, na{};  // nb: nb1 then nb2; na: na1 then na2
    Channel_Lanes x{}, y{};         // x1 then x2; y1 then y2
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

  BiQuad interpolation;
  BiQuad decimation;
  Histories up{}, down{};  // of the interpolation and the decimation filter
};
