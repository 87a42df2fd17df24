// Every ladder's packed block loop, nonlinear and formant, gives the bits of
// its scalar steps, with the baseline instructions and with AVX2, sample for
// sample and state for state, over blocks of every length the loop treats
// apart and settings that change between blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "core/instruction_set.h"
#include "ladder_cases.h"

namespace {

constexpr float kT = 1.0f / 48000.0f;

// Sample by sample a ladder runs the scalar steps: one sample is far shorter
// than the packed loop takes to fill.
static_assert(KV_Nonlinear_Ladder_Base_Mono::shortest_packed_block > 1);
static_assert(KV_Nonlinear_Ladder_Base_Stereo::shortest_packed_block > 1);
static_assert(KV_Formant_Ladder_Base_Mono::shortest_packed_block > 1);
static_assert(KV_Formant_Ladder_Base_Stereo::shortest_packed_block > 1);

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every stage of a nonlinear ladder, every band of every stage of a formant one.
template <class Pass, unsigned C>
std::vector<KV_Ladder_Stage> states(const KV_Nonlinear_Ladder_Base<Pass, C>& l, unsigned ch) {
  std::vector<KV_Ladder_Stage> v;
  for (unsigned s = 0; s < 4; ++s) v.push_back(l.stage(ch, s));
  return v;
}
template <class Pass, unsigned C>
std::vector<KV_Ladder_Stage> states(const KV_Formant_Ladder_Base<Pass, C>& l, unsigned ch) {
  std::vector<KV_Ladder_Stage> v;
  for (unsigned s = 0; s < 4; ++s)
    for (unsigned k = 0; k < 3; ++k) v.push_back(l.band(ch, s, k));
  return v;
}

template <class Ladder>
void expect_same_stages(const Ladder& scalar, const Ladder& packed, unsigned channels) {
  for (unsigned ch = 0; ch < channels; ++ch) {
    const auto x = states(scalar, ch), y = states(packed, ch);
    for (std::size_t s = 0; s < x.size(); ++s)
      EXPECT_TRUE(same_bits(x[s].low, y[s].low) && same_bits(x[s].band, y[s].band) && same_bits(x[s].high, y[s].high))
          << "channel " << ch << " stage (or band) " << s;
  }
}

void expect_same_samples(const std::vector<float>& a, const std::vector<float>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(same_bits(a[i], b[i])) << "at sample " << i;
}

// Settings a ladder takes before a block: cutoff, resonance and the clipper.
struct Setting {
  float cutoff, resonance, shape, knee, gain;
};

// A formant ladder takes the cutoff as its third formant, the others below it.
template <class Ladder>
void apply(Ladder& l, const Setting& s) {
  if constexpr (requires { l.set_cutoff(s.cutoff); }) {
    l.set_cutoff(s.cutoff);
  } else {
    l.set_formant_1(s.cutoff * 0.25f);
    l.set_formant_2(s.cutoff * 0.6f);
    l.set_formant_3(s.cutoff);
  }
  l.set_resonance(s.resonance);
  l.set_saturation(s.shape, s.knee, s.gain);
}

// Empty, shorter than the chain takes to fill and drain, just long enough to
// be packed, odd, long; a cutoff at the stability cap, a self-oscillating and
// hard-driven stage 1, a cutoff of 0, and a silent stretch at the end.
template <class Mono, class Stereo>
void expect_every_block_gives_the_scalar_steps_bits(const kv_test::Ladder_Case& ladder, KV_Instruction_Set set) {
  const unsigned lengths[] = {0, 1, 2, 5, 7, 8, 9, 13, 64, 301, 512, 1, 64};
  const Setting settings[] = {{1500.0f, 0.9f, 0.8f, 0.5f, 0.6666667f},
                              {16000.0f, 1.0f, 1.0f, 0.1f, 0.6666667f},
                              {0.0f, 0.0f, 0.3333333f, 1.0f, 0.6666667f},
                              {220.0f, 1.0f, 0.5f, 1.0f, 1.0f}};
  auto x = kv_test::noise(1600);
  for (auto& v : x) v *= 1.5f;
  for (std::size_t i = 1300; i < x.size(); ++i) x[i] = 0.0f;

  const std::unique_ptr<KV_Effect_Mono> mono_effects[2] = {ladder.mono(kT), ladder.mono(kT)};
  const std::unique_ptr<KV_Effect_Stereo> stereo_effects[2] = {ladder.stereo(kT), ladder.stereo(kT)};
  Mono* mono[2];
  Stereo* stereo[2];
  for (unsigned p = 0; p < 2; ++p) {
    mono[p] = dynamic_cast<Mono*>(mono_effects[p].get());
    stereo[p] = dynamic_cast<Stereo*>(stereo_effects[p].get());
    ASSERT_NE(mono[p], nullptr);
    ASSERT_NE(stereo[p], nullptr);
  }
  mono[1]->use_instruction_set(set);
  stereo[1]->use_instruction_set(set);
  ASSERT_EQ(stereo[1]->get_instruction_set(), set);

  unsigned at = 0, block = 0;
  for (unsigned n : lengths) {
    SCOPED_TRACE(::testing::Message() << "block of " << n);
    const Setting& s = settings[block++ % std::size(settings)];
    std::vector<float> m[2], l[2], r[2];
    for (unsigned p = 0; p < 2; ++p) {
      apply(*mono[p], s);
      apply(*stereo[p], s);
      m[p] = l[p] = std::vector<float>(x.begin() + at, x.begin() + at + n);
      r[p] = m[p];
      for (auto& v : r[p]) v = -0.7f * v;
    }
    for (unsigned i = 0; i < n; ++i) {
      mono[0]->process_sample(&m[0][i]);
      stereo[0]->process_sample(&l[0][i], &r[0][i]);
    }
    mono[1]->process_block(m[1].data(), n);
    stereo[1]->process_block(l[1].data(), r[1].data(), n);
    expect_same_samples(m[0], m[1]);
    expect_same_samples(l[0], l[1]);
    expect_same_samples(r[0], r[1]);
    expect_same_stages(*mono[0], *mono[1], 1);
    expect_same_stages(*stereo[0], *stereo[1], 2);
    at += n;
  }
}

class LadderLanes : public ::testing::TestWithParam<std::tuple<kv_test::Ladder_Case, KV_Instruction_Set>> {
 protected:
  void SetUp() override {
    if (kv_available_instruction_set(set()) != set()) GTEST_SKIP() << "no AVX2 on this processor";
  }
  KV_Instruction_Set set() const { return std::get<1>(GetParam()); }
};

TEST_P(LadderLanes, EveryBlockGivesTheScalarStepsBits) {
  const auto& ladder = std::get<0>(GetParam());
  if (dynamic_cast<KV_Nonlinear_Ladder_Base_Mono*>(ladder.mono(kT).get()))
    expect_every_block_gives_the_scalar_steps_bits<KV_Nonlinear_Ladder_Base_Mono, KV_Nonlinear_Ladder_Base_Stereo>(
        ladder, set());
  else
    expect_every_block_gives_the_scalar_steps_bits<KV_Formant_Ladder_Base_Mono, KV_Formant_Ladder_Base_Stereo>(ladder,
                                                                                                               set());
}

INSTANTIATE_TEST_SUITE_P(EveryLadder, LadderLanes,
                         ::testing::Combine(::testing::ValuesIn(kv_test::all_ladder_cases()),
                                            ::testing::Values(KV_Instruction_Set::baseline, KV_Instruction_Set::avx2)),
                         [](const auto& info) {
                           const bool avx2 = std::get<1>(info.param) == KV_Instruction_Set::avx2;
                           return std::get<0>(info.param).name + (avx2 ? "_AVX2" : "_Baseline");
                         });

}  // namespace
