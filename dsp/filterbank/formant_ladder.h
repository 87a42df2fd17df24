#pragma once
// The formant ladders: one to four saturating stages run at twice the sample
// rate between an interpolation and a decimation BiQuad. Each stage holds three
// state-variable bands in parallel, tuned to the three formants of a vowel, fed
// the same saturated input and sharing one damping. The formant kind passes on
// the sum of the three band-pass values; the LP-formant kind takes band 1's
// low-pass value instead of its band-pass value, so everything below the first
// formant passes, with the resonance peak at its edge.

#include "core/lowpass_biquad.h"
#include "formant_pass_effect.h"
#include "ladder_coefficients.h"
#include "ladder_core.h"
#include "ladder_kind.h"
#include "ladder_stage.h"

enum class KV_Formant_Tap { band_pass, low_pass };

// The three bands of one formant stage side by side, band k in lane k (lane 3
// idles with a zero coefficient), so that each step updates all three at once.
// Lane by lane the arithmetic is the scalar stage's, to the bit.
struct KV_Formant_Stage {
  using Bands = float __attribute__((vector_size(16)));
  Bands low{}, band{}, high{};

  void step(float v, Bands f, float d) {
    low = low + f * band;
    high = (v - low) - d * band;
    band = high * f + band;
  }
  KV_Ladder_Stage get(unsigned k) const { return {low[k], band[k], high[k]}; }
};

// What every formant ladder of one channel layout holds. Channels is 1 or 2.
template <class Formant_Pass, class BiQuad, unsigned Channels>
class KV_Formant_Ladder_Base
    : public KV_Ladder_Core<Formant_Pass, BiQuad, Channels, KV_Formant_Coefficients, KV_Formant_Stage> {
  using Core = KV_Ladder_Core<Formant_Pass, BiQuad, Channels, KV_Formant_Coefficients, KV_Formant_Stage>;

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

  template <KV_Formant_Tap tap, unsigned N>
  void run(float* io, unsigned n) {
    const Kernel k(this->c);
    this->template run_chain<N>(io, n, [&k](unsigned s, float w, auto& st) { return run_stage<tap>(s, w, st, k); });
  }

  template <KV_Formant_Tap tap, unsigned N>
  void run(float* left, float* right, unsigned n) {
    const Kernel k(this->c);
    this->template run_chain<N>(left, right, n,
                                [&k](unsigned s, float w, auto& st) { return run_stage<tap>(s, w, st, k); });
  }

 private:
  // What the step reads, gathered for the block in a local copy, which the
  // caller's buffer cannot alias.
  struct Kernel {
    explicit Kernel(const KV_Formant_Coefficients& c)
        : f{c.coefficient[0], c.coefficient[1], c.coefficient[2], 0.0f}, damping(c.damping), clipper(c.clipper) {}
    KV_Formant_Stage::Bands f;
    float damping;
    KV_Soft_Clipper clipper;
  };

  // Stage s (0 to N - 1) on its input w, saturated: stage 1 alone follows the
  // resonance. Returns the stage's tap.
  template <KV_Formant_Tap tap>
  static float run_stage(unsigned s, float w, typename Core::Stages& st, const Kernel& k) {
    st[s].step(k.clipper.clip(w), k.f, s == 0 ? k.damping : 1.0f);
    const float first = tap == KV_Formant_Tap::band_pass ? st[s].band[0] : st[s].low[0];
    return (first + st[s].band[1]) + st[s].band[2];
  }
};

using KV_Formant_Ladder_Base_Mono = KV_Formant_Ladder_Base<KV_Formant_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono, 1>;
using KV_Formant_Ladder_Base_Stereo =
    KV_Formant_Ladder_Base<KV_Formant_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo, 2>;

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
