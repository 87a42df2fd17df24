#pragma once
// The formant ladders: one to four saturating stages run at twice the sample
// rate between an interpolation and a decimation BiQuad. Each stage holds three
// state-variable bands in parallel, tuned to the three formants of a vowel, fed
// the same saturated input and sharing one damping. The formant kind passes on
// the sum of the three band-pass values; the LP-formant kind takes band 1's
// low-pass value instead of its band-pass value, so everything below the first
// formant passes, with the resonance peak at its edge.

#include "formant_pass_effect.h"
#include "formant_stage.h"
#include "ladder_coefficients.h"
#include "ladder_core.h"
#include "ladder_kind.h"

// What every formant ladder of one channel layout holds. Channels is 1 or 2.
template <class Formant_Pass, unsigned Channels>
class KV_Formant_Ladder_Base
    : public KV_Ladder_Core<Formant_Pass, Channels, KV_Formant_Coefficients, KV_Formant_Stage> {
  using Core = KV_Ladder_Core<Formant_Pass, Channels, KV_Formant_Coefficients, KV_Formant_Stage>;

 public:
  // Hz; the linear mapping, with no change test. A change of period puts every
  // band back on the sine mapping.
  void set_formant_1(float hz) override { this->c.set_formant(0, hz); }
  void set_formant_2(float hz) override { this->c.set_formant(1, hz); }
  void set_formant_3(float hz) override { this->c.set_formant(2, hz); }
  void set_saturation(float shape, float knee, float gain) { this->c.clipper.set(shape, knee, gain); }

  KV_Ladder_Stage band(unsigned channel, unsigned s, unsigned k) const { return this->stages[channel][s].get(k); }

 protected:
  using Core::Core;

  // Runs n samples in place on the channels io[0] to io[Channels - 1].
  template <KV_Formant_Tap tap, unsigned N>
  void run(float* const* io, unsigned n) {
    Core::template run_dispatched<tap, N>(*this, io, n);
  }

 private:
  friend Core;

  // Stage s (0 to N - 1) on its input w, saturated, its three bands side by
  // side as in the packed loop: stage 1 alone follows the resonance. Returns
  // the stage's tap.
  template <KV_Formant_Tap tap>
  static float run_stage(unsigned s, float w, typename Core::Stages& st, const KV_Formant_Coefficients& k) {
    using Bands = KV_Formant_Stage::Bands;
    KV_Formant_Stage& b = st[s];
    const float v = k.clipper.clip(w);
    const float d = s == 0 ? k.damping : 1.0f;
    const Bands f = {k.coefficient[0], k.coefficient[1], k.coefficient[2], 0.0f};
    kv_step_stage(b.low, b.band, b.high, v, f, d);
    const float first = tap == KV_Formant_Tap::band_pass ? b.band[0] : b.low[0];
    return (first + b.band[1]) + b.band[2];
  }

  // The packed loops, defined for every tap and stage count in
  // formant_ladder.cpp.
#if KV_HAS_AVX2_PATH
  template <KV_Formant_Tap tap, unsigned N>
  void run_avx2(float* const* io, unsigned n);
#endif
  template <KV_Formant_Tap tap, unsigned N>
  void run_baseline(float* const* io, unsigned n);
  template <unsigned C, KV_Formant_Tap tap, unsigned N>
  void run_block(float* const* io, unsigned n, unsigned first);
};

using KV_Formant_Ladder_Base_Mono = KV_Formant_Ladder_Base<KV_Formant_Pass_Effect_Mono, 1>;
using KV_Formant_Ladder_Base_Stereo = KV_Formant_Ladder_Base<KV_Formant_Pass_Effect_Stereo, 2>;

// Formant ladders: each stage passes on the sum of its three band-pass values.
class KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::band_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::band_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::band_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::band_pass, 4> {
 public:
  explicit KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::band_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::band_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::band_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::band_pass, 4> {
 public:
  explicit KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

// LP-formant ladders: each stage passes on band 1's low-pass value plus the band-pass values of bands 2 and 3.
class KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::low_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::low_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::low_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Formant_Ladder_Base_Mono, KV_Formant_Tap::low_pass, 4> {
 public:
  explicit KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

class KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::low_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::low_pass, 2> {
 public:
  explicit KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::low_pass, 3> {
 public:
  explicit KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};

class KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo
    : public KV_Ladder_Kind_Stereo<KV_Formant_Ladder_Base_Stereo, KV_Formant_Tap::low_pass, 4> {
 public:
  explicit KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo(float T) : KV_Ladder_Kind_Stereo(T) {}
};
