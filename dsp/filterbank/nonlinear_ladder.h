#pragma once
// The nonlinear ladder filters: one to four saturating state-variable stages
// run at twice the sample rate between an interpolation and a decimation
// BiQuad. The kind (low-pass, band-pass, high-pass) picks the stage value that
// is saturated into the next stage and that leaves the last one; stage 1 works
// the same in every kind and alone follows the resonance.

#include <array>

#include "core/lowpass_biquad.h"
#include "filter_pass_effect.h"
#include "ladder_coefficients.h"
#include "ladder_kind.h"
#include "ladder_oversampler.h"
#include "ladder_stage.h"

enum class KV_Ladder_Tap { low_pass, band_pass, high_pass };

// What every ladder of one channel layout holds. Channels is 1 (Mono) or 2.
template <class Filter_Pass, class BiQuad, unsigned Channels>
class KV_Nonlinear_Ladder_Base
    : public Filter_Pass {
 public:
  static constexpr unsigned max_stages = 4;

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
  void set_resonance(float r) override { c.set_resonance(r); }
  void set_cutoff(float hz) override { c.set_cutoff(hz); }
  void set_saturation(float shape, float knee, float gain) override { c.clipper.set(shape, knee, gain); }
  float soft_clip(float x) const { return c.clipper.clip(x); }

  const KV_Ladder_Coefficients& coefficients() const { return c; }
  const KV_Ladder_Oversampler<BiQuad>& get_oversampler() const { return oversampler; }
  const KV_Ladder_Stage& stage(unsigned channel, unsigned s) const { return stages[channel][s]; }

 protected:
  // T: the owner's sample period; the stages run at T / 2.
  explicit KV_Nonlinear_Ladder_Base(float T)
      : Filter_Pass(T), c(init_period(T)), oversampler(this->oversampled_period, this->rate) {}

  template <KV_Ladder_Tap tap, unsigned N>
  [[gnu::flatten]]   void run(float* io, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
      io[i] = oversampler.process(io[i], [this](float u) { return run_stages<tap, N>(u, stages[0]); });
  }

  template <KV_Ladder_Tap tap, unsigned N>
  [[gnu::flatten]]   void run(float* left, float* right, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
      oversampler.process(left[i], right[i], [this](float& l, float& r) {
        l = run_stages<tap, N>(l, stages[0]);
        r = run_stages<tap, N>(r, stages[1]);
      });
  }

 private:
  using Stages = std::array<KV_Ladder_Stage, max_stages>;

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
  template <KV_Ladder_Tap tap, unsigned N>
  float run_stages(float u, Stages& st) const {
    float v = u;
    for (unsigned s = 0; s < N; ++s) {
      st[s].step(c.clipper.clip(v), c.frequency_coefficient, s == 0 ? c.damping : 1.0f);
      if constexpr (tap == KV_Ladder_Tap::low_pass) v = st[s].low;
      if constexpr (tap == KV_Ladder_Tap::band_pass) v = st[s].band;
      if constexpr (tap == KV_Ladder_Tap::high_pass) v = st[s].high;
    }
    return v;
  }

  KV_Ladder_Coefficients c;
  KV_Ladder_Oversampler<BiQuad> oversampler;
  std::array<Stages, Channels> stages{};
};

using KV_Nonlinear_Ladder_Base_Mono = KV_Nonlinear_Ladder_Base<KV_Filter_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono, 1>;
using KV_Nonlinear_Ladder_Base_Stereo =
    KV_Nonlinear_Ladder_Base<KV_Filter_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo, 2>;

// Low-pass ladders: each stage's low-pass value feeds the next and leaves the last.
class KV_One_Stage_Nonlinear_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass, 1> {
 public:
  explicit KV_One_Stage_Nonlinear_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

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

class KV_Nonlinear_Ladder_Effect_Mono
    : public KV_Ladder_Kind_Mono<KV_Nonlinear_Ladder_Base_Mono, KV_Ladder_Tap::low_pass, 4> {
 public:
  explicit KV_Nonlinear_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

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
  explicit KV_One_Stage_Nonlinear_BP_Ladder_Effect_Mono(float T) : KV_Ladder_Kind_Mono(T) {}
};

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
