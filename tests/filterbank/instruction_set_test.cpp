// The formant ladders' block loop gives the same bits with the baseline
// instructions and with AVX2, sample for sample and state for state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "core/instruction_set.h"
#include "ladder_cases.h"

namespace {

constexpr float kT = 1.0f / 96000.0f;

// Compares representations, not values: 0.0f and -0.0f count as different, while two NaNs with the
// same bits count as equal, the reverse of == in both cases.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares the state left after a block, three bands in each of four stages per channel. EXPECT
// lets one run report every band that differs.
template <class Ladder>
void expect_same_bands(const Ladder& a, const Ladder& b, unsigned channels) {
  for (unsigned ch = 0; ch < channels; ++ch)
    for (unsigned s = 0; s < 4; ++s)
      for (unsigned k = 0; k < 3; ++k) {
        const KV_Ladder_Stage x = a.band(ch, s, k), y = b.band(ch, s, k);
        EXPECT_TRUE(same_bits(x.low, y.low) && same_bits(x.band, y.band) && same_bits(x.high, y.high))
            << "channel " << ch << " stage " << s << " band " << k;
      }
}

void expect_same_samples(const std::vector<float>& a, const std::vector<float>& b) {
  // The sizes must match before b[i] is read in the loop. A failed ASSERT leaves only this helper,
  // so the caller goes on to its next comparison.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(same_bits(a[i], b[i])) << "at sample " << i;
}

class FormantInstructionSets : public ::testing::TestWithParam<kv_test::Ladder_Case> {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so the AVX2 set is never
    // selected on a processor without it.
    if (kv_best_instruction_set() != KV_Instruction_Set::avx2) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

// Blocks of every length the loop treats apart (empty, shorter than the chain
// takes to fill, odd, long), a hard-driven clipper and a silent stretch.
TEST_P(FormantInstructionSets, BaselineAndAVX2GiveTheSameBits) {
  const unsigned lengths[] = {0, 1, 2, 5, 64, 301, 512};
  auto x = kv_test::noise(1200);
  for (std::size_t i = 900; i < x.size(); ++i) x[i] = 0.0f;

  // These pointers own the effects; the arrays filled below only borrow them as ladders. Each pair
  // is built alike, so the instruction set is the only difference between index 0 and index 1.
  const std::unique_ptr<KV_Effect_Mono> mono_effects[2] = {GetParam().mono(kT), GetParam().mono(kT)};
  const std::unique_ptr<KV_Effect_Stereo> stereo_effects[2] = {GetParam().stereo(kT), GetParam().stereo(kT)};
  KV_Formant_Ladder_Base_Mono* mono[2];
  KV_Formant_Ladder_Base_Stereo* stereo[2];
  for (unsigned p = 0; p < 2; ++p) {
    mono[p] = dynamic_cast<KV_Formant_Ladder_Base_Mono*>(mono_effects[p].get());
    stereo[p] = dynamic_cast<KV_Formant_Ladder_Base_Stereo*>(stereo_effects[p].get());
    ASSERT_NE(mono[p], nullptr);
    ASSERT_NE(stereo[p], nullptr);
    const auto set = p == 0 ? KV_Instruction_Set::baseline : KV_Instruction_Set::avx2;
    mono[p]->use_instruction_set(set);
    stereo[p]->use_instruction_set(set);
    // If the mono ladder kept another set, the comparison could pass without testing AVX2 at all.
    ASSERT_EQ(mono[p]->get_instruction_set(), set);
    stereo[p]->set_resonance(1.0f);
    stereo[p]->set_saturation(1.0f, 0.1f, 0.6666667f);
  }

  unsigned at = 0;
  for (unsigned n : lengths) {
    SCOPED_TRACE(n);
    std::vector<float> m[2], l[2], r[2];
    for (unsigned p = 0; p < 2; ++p) {
      // The blocks are consecutive slices of x, so the lengths together must not exceed x.size().
      m[p] = l[p] = std::vector<float>(x.begin() + at, x.begin() + at + n);
      r[p] = m[p];
      // Scaling the right channel makes it differ from the left, so channels mixed up in one path
      // show.
      for (auto& v : r[p]) v = -0.7f * v;
      mono[p]->process_block(m[p].data(), n);
      stereo[p]->process_block(l[p].data(), r[p].data(), n);
    }
    expect_same_samples(m[0], m[1]);
    expect_same_samples(l[0], l[1]);
    expect_same_samples(r[0], r[1]);
    expect_same_bands(*mono[0], *mono[1], 1);
    expect_same_bands(*stereo[0], *stereo[1], 2);
    // The ladders are not reset between blocks; each length starts from the state the previous one
    // left.
    at += n;
  }
}

std::vector<kv_test::Ladder_Case> formant_cases() {
  std::vector<kv_test::Ladder_Case> cases;
  for (auto& c : kv_test::all_ladder_cases())
    if (dynamic_cast<KV_Formant_Ladder_Base_Mono*>(c.mono(kT).get())) cases.push_back(std::move(c));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFormantLadder, FormantInstructionSets, ::testing::ValuesIn(formant_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
