#pragma once
// What every ladder and formant ladder holds: the coefficients its channels
// share, the oversampler and up to four stages of state per channel, with the
// update after a change of period, the reset and the block loop. Channels is 1
// (Mono) or 2 (Stereo); Coefficients has set_resonance, set_oversampled_period
// and a clipper; Stage is one stage's state.

#include <array>

#include "core/instruction_set.h"
#include "ladder_oversampler.h"
#include "ladder_scalar_scheduler.h"
#include "ladder_vector_scheduler.h"

template <class Pass, unsigned Channels, class Coefficients, class Stage>
class KV_Ladder_Core : public Pass, public KV_Instruction_Set_Choice {
 public:
  static constexpr unsigned channels = Channels;
  static constexpr unsigned max_stages = 4;
  // Blocks this long and longer run with the stages packed into lanes; a
  // shorter one would spend more steps filling and draining the packed chain
  // than working, and runs the scalar steps.
  static constexpr unsigned shortest_packed_block = 8;

  // Keeps the parameters; a changed period recomputes every coefficient.
  void update_for_sample_period() override {
    c.set_oversampled_period(this->oversampled_period);
    oversampler.set_base_rate(this->rate);
  }
  // Clears the stage state and the BiQuad histories.
  void reset() override {
    oversampler.reset(this->oversampled_period);
    stages = {};
  }
  void set_resonance(float r) override { c.set_resonance(r); }  // 0 to 1; 1 leaves stage 1 undamped
  float soft_clip(float x) const { return c.clipper.clip(x); }

  const Coefficients& coefficients() const { return c; }
  const KV_Ladder_Oversampler<Channels>& get_oversampler() const { return oversampler; }

 protected:
  using Stages = std::array<Stage, max_stages>;

  // T: the owner's sample period; the stages run at T / 2.
  explicit KV_Ladder_Core(float T) : Pass(T), c(init_period(T)), oversampler(this->oversampled_period, this->rate) {}

  // Runs n samples in place on io[0] to io[Channels - 1] through a family's
  // loops for one tap and N stages: its scalar steps for short blocks, else
  // its packed loop with the chosen instructions. All give the same bits. The
  // family (a friend) has run_stage, run_avx2 (where the build has an AVX2
  // path) and run_baseline.
  template <auto tap, unsigned N, class Family>
  static void run_dispatched(Family& family, float* const* io, unsigned n) {
    if (n < shortest_packed_block) return family.template run_scalar<tap, N, Family>(io, n);
#if KV_HAS_AVX2_PATH
    if (family.instruction_set == KV_Instruction_Set::avx2) return family.template run_avx2<tap, N>(io, n);
#endif
    family.template run_baseline<tap, N>(io, n);
  }

  // The scalar steps: Family::run_stage<tap>(s, w, stages, coefficients) runs
  // stage s of one channel on its input w and returns its tap.
  template <auto tap, unsigned N, class Family>
  void run_scalar(float* const* io, unsigned n) {
    const Coefficients k = c;  // a local copy, which io cannot alias
    run_chain<N>(io, n, [&k](unsigned s, float w, auto& st) { return Family::template run_stage<tap>(s, w, st, k); });
  }

  // Runs n samples of each channel in place on io[0] to io[Channels - 1]
  // through N stages; step(s, w, stages) runs stage s of one channel on its
  // input w and returns its tap. The state is worked on in a local copy, which
  // the caller's buffers cannot alias, so that it can stay in registers across
  // the block.
  template <unsigned N, class Step>
  [[gnu::flatten]] void run_chain(float* const* io, unsigned n, Step&& step) {
    std::array<Stages, Channels> st = stages;
    kv_run_scalar_ladder<N>(oversampler, io, n, [&](unsigned s, unsigned ch, float w) { return step(s, w, st[ch]); });
    stages = st;
  }

  // Runs n samples in place through N packed stages of the channels first to
  // first + Lanes::channels - 1, on io[0] and up; see kv_run_ladder_lanes.
  template <unsigned N, unsigned skew, class Lanes>
  [[gnu::always_inline]] void run_lanes(float* const* io, unsigned n, Lanes& lanes, unsigned first) {
    kv_run_ladder_lanes<N, skew>(oversampler, io, n, lanes, first);
  }

  Coefficients c;
  std::array<Stages, Channels> stages{};

 private:
  // Sets the interface fields for a core at twice the rate; returns T / 2.
  float init_period(float T) {
    this->oversampling_factor = 2.0f;
    this->period = T;
    this->rate = 1.0f / T;
    this->oversampled_period = T / 2.0f;
    this->oversampled_rate = this->rate + this->rate;
    return this->oversampled_period;
  }

  KV_Ladder_Oversampler<Channels> oversampler;
};

// Instantiates a ladder family's packed loops for one tap (TAP, a value of the
// family's tap type) and 1 to 4 stages, in the family's own source file.
#if KV_HAS_AVX2_PATH
#define KV_LADDER_AVX2_RUN(BASE, TAP, N) template void BASE::run_avx2<TAP, N>(float* const*, unsigned);
#else
#define KV_LADDER_AVX2_RUN(BASE, TAP, N)
#endif
#define KV_LADDER_PACKED_RUN(BASE, TAP, N) \
  KV_LADDER_AVX2_RUN(BASE, TAP, N)         \
  template void BASE::run_baseline<TAP, N>(float* const*, unsigned);
#define KV_LADDER_PACKED_RUNS(BASE, TAP) \
  KV_LADDER_PACKED_RUN(BASE, TAP, 1)     \
  KV_LADDER_PACKED_RUN(BASE, TAP, 2)     \
  KV_LADDER_PACKED_RUN(BASE, TAP, 3)     \
  KV_LADDER_PACKED_RUN(BASE, TAP, 4)
