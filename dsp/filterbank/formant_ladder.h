#pragma once
// The formant ladders: one to four saturating stages run at twice the sample
// rate between an interpolation and a decimation BiQuad. Each stage holds three
// state-variable bands in parallel, tuned to the three formants of a vowel, fed
// the same saturated input and sharing one damping. The formant kind passes on
// the sum of the three band-pass values; the LP-formant kind takes band 1's
// low-pass value instead of its band-pass value, so everything below the first
// formant passes, with the resonance peak at its edge.

#include <array>

#include "core/lowpass_biquad.h"
#include "formant_pass_effect.h"
#include "ladder_coefficients.h"
#include "ladder_kind.h"
#include "ladder_oversampler.h"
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
class KV_Formant_Ladder_Base : public Formant_Pass {
 public:
  static constexpr unsigned max_stages = 4;

  // Keeps the formants; a changed period puts every band back on the sine mapping.
  void update_for_sample_period() override {
    c.set_oversampled_period(this->oversampled_period);
    oversampler.set_base_rate(this->rate);
  }
  // Clears the stage state and the BiQuad histories.
  void reset() override {
    oversampler.reset(this->oversampled_period);
    stages = {};
  }
  void set_resonance(float r) override { c.set_resonance(r); }
  void set_formant_1(float hz) override { c.set_formant(0, hz); }
  void set_formant_2(float hz) override { c.set_formant(1, hz); }
  void set_formant_3(float hz) override { c.set_formant(2, hz); }
  void set_saturation(float shape, float knee, float gain) { c.clipper.set(shape, knee, gain); }
  float soft_clip(float x) const { return c.clipper.clip(x); }

  const KV_Formant_Coefficients& coefficients() const { return c; }
  const KV_Ladder_Oversampler<BiQuad>& get_oversampler() const { return oversampler; }
  KV_Ladder_Stage band(unsigned channel, unsigned s, unsigned k) const { return stages[channel][s].get(k); }

 protected:
  // T: the owner's sample period; the stages run at T / 2.
  explicit KV_Formant_Ladder_Base(float T)
      : Formant_Pass(T), c(init_period(T)), oversampler(this->oversampled_period, this->rate) {}

  // Coefficients and state are worked on in local copies, which the caller's
  // buffer cannot alias, so that they stay in registers across the block.
  template <KV_Formant_Tap tap, unsigned N>
  [[gnu::flatten]] void run(float* io, unsigned n) {
    const Kernel k(c);
    Stages st = stages[0];
    for (unsigned i = 0; i < n; ++i)
      io[i] = oversampler.process(io[i], [&](float u) { return run_stages<tap, N>(u, st, k); });
    stages[0] = st;
  }

  template <KV_Formant_Tap tap, unsigned N>
  [[gnu::flatten]] void run(float* left, float* right, unsigned n) {
    const Kernel k(c);
    Stages l_st = stages[0], r_st = stages[1];
    for (unsigned i = 0; i < n; ++i)
      oversampler.process(left[i], right[i], [&](float& l, float& r) {
        l = run_stages<tap, N>(l, l_st, k);
        r = run_stages<tap, N>(r, r_st, k);
      });
    stages[0] = l_st;
    stages[1] = r_st;
  }

 private:
  using Stages = std::array<KV_Formant_Stage, max_stages>;

  // What the step reads, gathered for the block.
  struct Kernel {
    explicit Kernel(const KV_Formant_Coefficients& c)
        : f{c.coefficient[0], c.coefficient[1], c.coefficient[2], 0.0f}, damping(c.damping), clipper(c.clipper) {}
    KV_Formant_Stage::Bands f;
    float damping;
    KV_Soft_Clipper clipper;
  };

  // Sets the interface fields for a core at twice the rate; returns T / 2.
  float init_period(float T) {
    this->oversampling_factor = 2.0f;
    this->period = T;
    this->rate = 1.0f / T;
    this->oversampled_period = T / 2.0f;
    this->oversampled_rate = this->rate + this->rate;
    return this->oversampled_period;
  }

  // One sub-sample through stages 1 to N; returns the last stage's tap.
  template <KV_Formant_Tap tap, unsigned N>
  static float run_stages(float u, Stages& st, const Kernel& k) {
    float w = u;
#pragma GCC unroll 4
    for (unsigned s = 0; s < N; ++s) {
      st[s].step(k.clipper.clip(w), k.f, s == 0 ? k.damping : 1.0f);
      const float first = tap == KV_Formant_Tap::band_pass ? st[s].band[0] : st[s].low[0];
      w = (first + st[s].band[1]) + st[s].band[2];
    }
    return w;
  }

  KV_Formant_Coefficients c;
  KV_Ladder_Oversampler<BiQuad> oversampler;
  std::array<Stages, Channels> stages{};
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
