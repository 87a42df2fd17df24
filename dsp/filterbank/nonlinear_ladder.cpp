// The packed block loops of every nonlinear ladder, the only code that
// instantiates their lanes. Lanes of eight floats pass only between functions
// inlined into one another, never across a call, so the ABI of the baseline
// build does not apply to them.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "nonlinear_ladder.h"

#include "ladder_lanes.h"

namespace {

// Stage j works on sub-sample t - 1 - 2 j in step t. Two steps of a stage's
// recurrence outlast the path from one stage's tap through the next stage's
// clipper, so the recurrence alone sets the pace; a longer skew would only
// lengthen the fill and drain of every block.
constexpr unsigned skew = 2;

}  // namespace

#if KV_HAS_AVX2_PATH
template <class Filter_Pass, unsigned Channels>
template <KV_Ladder_Tap tap, unsigned N>
[[gnu::target("avx2"), gnu::flatten]] void KV_Nonlinear_Ladder_Base<Filter_Pass, Channels>::run_avx2(float* const* io,
                                                                                                     unsigned n) {
  run_block<Channels, tap, N>(io, n, 0);
}
#endif

// Without AVX an 8-lane vector takes two registers, more than the loop can
// keep for both channels: they run one after the other, each on 4 lanes.
template <class Filter_Pass, unsigned Channels>
template <KV_Ladder_Tap tap, unsigned N>
[[gnu::flatten]] void KV_Nonlinear_Ladder_Base<Filter_Pass, Channels>::run_baseline(float* const* io, unsigned n) {
  for (unsigned ch = 0; ch < Channels; ++ch) run_block<1, tap, N>(io + ch, n, ch);
}

// Channels first to first + C - 1, on io[0] and up. The state and
// coefficients are worked on in a local copy, which the caller's buffers
// cannot alias, so that they stay in registers.
template <class Filter_Pass, unsigned Channels>
template <unsigned C, KV_Ladder_Tap tap, unsigned N>
[[gnu::always_inline]] inline void KV_Nonlinear_Ladder_Base<Filter_Pass, Channels>::run_block(float* const* io,
                                                                                              unsigned n,
                                                                                              unsigned first) {
  KV_Ladder_Lanes<C, tap> lanes(&this->stages[first], N, this->c);
  this->template run_lanes<N, skew>(io, n, lanes, first);
  lanes.store(&this->stages[first], N);
}

KV_LADDER_PACKED_RUNS(KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass)
KV_LADDER_PACKED_RUNS(KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::band_pass)
KV_LADDER_PACKED_RUNS(KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::high_pass)
KV_LADDER_PACKED_RUNS(KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::low_pass)
KV_LADDER_PACKED_RUNS(KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::band_pass)
KV_LADDER_PACKED_RUNS(KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::high_pass)
