/*
 * Turns a stage tap and a stage count into concrete mono and stereo filter classes over one shared
 * base of state and coefficients. A process_sample or process_block call enters the kind template,
 * which passes its channel pointers to run with tap and N fixed at compile time; run hands the
 * object to the core. The packed loops load stages and coefficients into local lanes, filter in
 * place and store the stages back. Stage state carries over from one block to the next, so the
 * blocks of a stream must arrive in order.
 */
#pragma once
// The nonlinear ladder filters: one to four saturating state-variable stages
// run at twice the sample rate between an interpolation and a decimation
// BiQuad. The kind (low-pass, band-pass, high-pass) picks the stage value that
// is saturated into the next stage and that leaves the last one; stage 1 works
// the same in every kind and alone follows the resonance.

#include "filter_pass_effect.h"
#include "ladder_coefficients.h"
#include "ladder_core.h"
#include "ladder_kind.h"
#include "ladder_stage.h"

// What every ladder of one channel layout holds. Channels is 1 (Mono) or 2.
template <class Filter_Pass, unsigned Channels>
class KV_Nonlinear_Ladder_Base : public KV_Ladder_Core<Filter_Pass, Channels, KV_Ladder_Coefficients, KV_Ladder_Stage> {
  using Core = KV_Ladder_Core<Filter_Pass, Channels, KV_Ladder_Coefficients, KV_Ladder_Stage>;

 public:
  // Acts on the coefficients alone: the stages keep their values, so the signal goes on from where
  // it was. The packed loop copies the coefficients when a block starts, so a change takes effect
  // from the next block.
  void set_cutoff(float hz) override { this->c.set_cutoff(hz); }
  void set_saturation(float shape, float knee, float gain) override { this->c.clipper.set(shape, knee, gain); }

  // Refers to the live state, not a copy, so the values change with later processing. Neither
  // index is checked: channel must be below Channels and s, counted from 0, below 4. The packed
  // loops write back only stages 0 to N - 1.
  const KV_Ladder_Stage& stage(unsigned channel, unsigned s) const { return this->stages[channel][s]; }

 protected:
  using Core::Core;

  // Runs n samples in place on the channels io[0] to io[Channels - 1].
  template <KV_Ladder_Tap tap, unsigned N>
  void run(float* const* io, unsigned n) {
    // Passes *this with its own type because the loops below are templates on tap and N, and
    // member templates cannot be virtual.
    Core::template run_dispatched<tap, N>(*this, io, n);
  }

 private:
  // run_stage and the loops are private here, yet the core, a base class, has to reach them
  // through the object run gives it.
  friend Core;

  // Stage s (0 to N - 1) on its input v, saturated: stage 1 alone follows the
  // resonance. Returns the stage's tap.
  template <KV_Ladder_Tap tap>
  static float run_stage(unsigned s, float v, typename Core::Stages& st, const KV_Ladder_Coefficients& k) {
    // s counts from 0, so s == 0 is the stage the comments call stage 1. The order of operations
    // must stay that of KV_Ladder_Lanes::step, which promises equal results to the bit. From rest,
    // with a clipped input of 1, f = 0.5 and damping 1, the first step gives low 0, high 1, band
    // 0.5; the second gives low 0.25, high 0.25, band 0.625.
    st[s].step(k.clipper.clip(v), k.frequency_coefficient, s == 0 ? k.damping : 1.0f);
    // Chosen at compile time, after the update, so the next stage receives this step's value. A
    // tap added to the enum would fall through to high, here and in KV_Ladder_Lanes::taps.
    if constexpr (tap == KV_Ladder_Tap::low_pass) return st[s].low;
    if constexpr (tap == KV_Ladder_Tap::band_pass) return st[s].band;
    return st[s].high;
  }

  // The packed loops, defined for every tap and stage count in
  // nonlinear_ladder.cpp.
#if KV_HAS_AVX2_PATH
  template <KV_Ladder_Tap tap, unsigned N>
  void run_avx2(float* const* io, unsigned n);
#endif
  // Takes the channels one at a time through run_block with C = 1, so a stereo block is two
  // complete passes.
  template <KV_Ladder_Tap tap, unsigned N>
  void run_baseline(float* const* io, unsigned n);
  // C is the number of channels packed into one pass, and first selects whose stages are loaded.
  // io is already shifted to match: the second stereo baseline pass gets io + 1 with first = 1, so
  // io[0] is channel 1. The stages member is out of date until the pass stores its lanes.
  template <unsigned C, KV_Ladder_Tap tap, unsigned N>
  void run_block(float* const* io, unsigned n, unsigned first);
};

using KV_Nonlinear_Ladder_Base_Mono = KV_Nonlinear_Ladder_Base<KV_Filter_Pass_Effect_Mono, 1>;
using KV_Nonlinear_Ladder_Base_Stereo = KV_Nonlinear_Ladder_Base<KV_Filter_Pass_Effect_Stereo, 2>;

// Low-pass ladders: each stage's low-pass value feeds the next and leaves the last.
class KV_One_Stage_Nonlinear_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

// Stage 2 has its damping fixed at 1, so resonance shapes only the signal that enters it.
class KV_Two_Stage_Nonlinear_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Three_Stage_Nonlinear_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

// Four stages is the most the packed lanes hold, 4 per channel; a fifth would need wider vectors.
class KV_Nonlinear_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass, 4> {
 public:
  explicit KV_Nonlinear_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

// Both channels use one set of coefficients but have separate stages, so left never leaks into
// right.
class KV_One_Stage_Nonlinear_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::low_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Two_Stage_Nonlinear_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::low_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Three_Stage_Nonlinear_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::low_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Nonlinear_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Nonlinear_Ladder_Base_Stereo, KV_Ladder_Tap::low_pass, 4> {
 public:
  explicit KV_Nonlinear_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

// Band-pass ladders: band-pass sections in series; each derives from the low-pass ladder of its stage count.
class KV_One_Stage_Nonlinear_BP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_One_Stage_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::band_pass, 1> {
 public:
  // KV_Ladder_Kind_Mono here names the nearest base, the band-pass kind, whose inherited
  // constructor forwards T to the low-pass ladder.
  explicit KV_One_Stage_Nonlinear_BP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

// Adds no state to the low-pass ladder, only overrides of its process methods, so a call through a
// low-pass reference still runs band-pass.
class KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Two_Stage_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::band_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Three_Stage_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::band_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Nonlinear_BP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::band_pass, 4> {
 public:
  explicit KV_Nonlinear_BP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_One_Stage_Nonlinear_BP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_One_Stage_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::band_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_BP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Two_Stage_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::band_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Three_Stage_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::band_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

// The stage count is given twice, by the base class and by the last argument; the argument decides
// how many stages run.
class KV_Nonlinear_BP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::band_pass, 4> {
 public:
  explicit KV_Nonlinear_BP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

// High-pass ladders: high-pass sections in series; each derives from the low-pass ladder of its stage count.
class KV_One_Stage_Nonlinear_HP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_One_Stage_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::high_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_HP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

// A steady input settles each damped stage at low equal to the clipped input and band and high at
// 0, so the next stage receives nothing.
class KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Two_Stage_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::high_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Three_Stage_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::high_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Nonlinear_HP_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Effect_Mono, KV_Ladder_Tap::high_pass, 4> {
 public:
  explicit KV_Nonlinear_HP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_One_Stage_Nonlinear_HP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_One_Stage_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::high_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_HP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Two_Stage_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::high_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Three_Stage_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::high_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Nonlinear_HP_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Nonlinear_Ladder_Effect_Stereo, KV_Ladder_Tap::high_pass, 4> {
 public:
  explicit KV_Nonlinear_HP_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};
