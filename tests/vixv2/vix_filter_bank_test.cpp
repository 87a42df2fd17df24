// The filter bank's vector lanes give the bits of the one-slot steps, with the
// baseline instructions and with AVX2: every slot buffer sample by sample, and
// the filter state, the LFOs and the swept coefficients after every block,
// over blocks of 0 to 512 frames with settings changed between blocks, mono,
// stereo and split, one and two stages.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "vix_filter_bank.h"

namespace {

// The bank one slot and one channel at a time, the steps written out as the
// filter defines them.
struct Reference_Bank {
  KV_Vix_Slot_Coefficients coefficients;
  KV_Vix_Lfos lfos;
  KV_Vix_Channel_State state[2];
  // Zero from the start because the first block of the test has no frames: no sweep runs, and
  // these values are already compared bit for bit with the bank's.
  float swept[kSequenceCount] = {};

  // A NaN fails the comparison and passes through unchanged, while an infinity becomes 256 with
  // its sign, as -300 becomes -256.
  static float bounded(float x) { return std::fabs(x) > 256.0f ? std::copysign(256.0f, x) : x; }

  // One step of each LFO by the recurrence y[n] = 2cos(w) y[n-1] - y[n-2], in double. The value is
  // narrowed to float before it is scaled and added to the centre; doing that sum in double could
  // change the last bits.
  void sweep() {
    for (unsigned i = 0; i < kSequenceCount; ++i) {
      const double y = lfos.lfo_two_cos[i] * lfos.lfo_y1[i] - lfos.lfo_y2[i];
      lfos.lfo_value[i] = y;
      lfos.lfo_y2[i] = lfos.lfo_y1[i];
      lfos.lfo_y1[i] = y;
      swept[i] = static_cast<float>(y) * coefficients.sweep_amplitude[i] + coefficients.centre[i];
    }
  }
  // The order of the steps counts: low takes the band of the previous sample, high takes the new
  // low, and band takes that high. The bound comes last, so high is worked out from the unbounded
  // low. From zero state with f 0.5, q 0.8 and a steady input of 1, band is 0.5 after one sample;
  // then low is 0.25, high 0.35 and band 0.675.
  float stage(float& low, float& band, float u, float q, unsigned i) const {
    const float f = swept[i];
    low = f * band + low;
    const float high = u - low - q * band;
    band = f * high + band;
    low = bounded(low);
    band = bounded(band);
    const KV_Vix_Tap_Masks& t = coefficients.tap;
    // Masking the bits instead of branching on the type: an output whose mask is all ones comes
    // through with its exact bits, and three zero masks give +0.
    return std::bit_cast<float>((std::bit_cast<uint32_t>(low) & t.low[i]) |
                                (std::bit_cast<uint32_t>(band) & t.band[i]) |
                                (std::bit_cast<uint32_t>(high) & t.high[i]));
  }
  // With one stage, low2 and band2 are left as the last two-stage block had them, and the bank has
  // to leave them alone too, since the test compares them after every block.
  void slot(KV_Vix_Channel_State& s, unsigned i, float u) const {
    const float stage1 = stage(s.low1[i], s.band1[i], u, coefficients.damping_1[i], i);
    s.out[i] = coefficients.two_stages ? stage(s.low2[i], s.band2[i], stage1, coefficients.damping_2[i], i) : stage1;
  }

  void render_mono(const float* in, float* const* out, uint32_t frames) {
    for (uint32_t j = 0; j < frames; ++j) {
      sweep();
      for (unsigned i = 0; i < kSequenceCount; ++i) {
        slot(state[0], i, in[j]);
        out[i][j] = state[0].out[i];
      }
    }
  }
  // The sweep advances once per frame, not once per channel, so both channels of a slot filter
  // with the same coefficient.
  void render_stereo(const float* l, const float* r, float* const* out_l, float* const* out_r, uint32_t frames) {
    for (uint32_t j = 0; j < frames; ++j) {
      sweep();
      for (unsigned i = 0; i < kSequenceCount; ++i) {
        slot(state[0], i, l[j]);
        slot(state[1], i, r[j]);
        out_l[i][j] = state[0].out[i];
        out_r[i][j] = state[1].out[i];
      }
    }
  }
  // Even indices filter the left input and odd ones the right, with zeros written to the other
  // side. The state of a slot's unused channel does not move.
  void render_split(const float* l, const float* r, float* const* out_l, float* const* out_r, uint32_t frames) {
    for (uint32_t j = 0; j < frames; ++j) {
      sweep();
      for (unsigned i = 0; i < kSequenceCount; i += 2) {
        slot(state[0], i, l[j]);
        slot(state[1], i + 1, r[j]);
        out_l[i][j] = state[0].out[i];
        out_r[i][j] = 0.0f;
        out_l[i + 1][j] = 0.0f;
        out_r[i + 1][j] = state[1].out[i + 1];
      }
    }
  }
};

// The order of the enumerators is that of the names in name_of, which indexes them by value.
enum class Layout { mono, stereo, split };

// Compares bits because == would call two equal NaNs different and +0 and -0 the same.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Slot buffers of 512 frames and a canary word past the end of each.
struct Slot_Buffers {
  static constexpr float kCanary = -12345.0f;
  std::vector<float> store[2][kSequenceCount];
  // These point into this object's own vectors, so a copy of the struct would still point into the
  // original.
  float* ptr[2][kSequenceCount];

  Slot_Buffers() {
    for (unsigned c = 0; c < 2; ++c)
      for (unsigned i = 0; i < kSequenceCount; ++i) {
        // All 513 floats hold the canary, so the word after a shorter block is guarded as well;
        // after an empty block that is element 0.
        store[c][i].assign(513, kCanary);
        ptr[c][i] = store[c][i].data();
      }
  }
  // Pass one channel for mono, where nothing is rendered into the second set. A failed ASSERT
  // leaves only this function, and the test goes on to compare the states.
  void expect_same(const Slot_Buffers& o, uint32_t frames, unsigned channels) const {
    for (unsigned c = 0; c < channels; ++c)
      for (unsigned i = 0; i < kSequenceCount; ++i) {
        for (uint32_t j = 0; j < frames; ++j)
          ASSERT_TRUE(same_bits(store[c][i][j], o.store[c][i][j]))
              << "channel " << c << " slot " << i << " frame " << j << ": " << store[c][i][j] << " against "
              << o.store[c][i][j];
        EXPECT_EQ(store[c][i][frames], kCanary) << "past the block";
      }
  }
};

// A setting handed to both banks before a block.
struct Setting {
  float centre, amplitude, damping_1, damping_2;
  int32_t type_of_slot_3;  // every other slot has type i % 3
  bool two_stages;
  bool restart_lfos;
};

// Gives each slot values of its own, so that lanes that are swapped show up. With centre 0.3 and
// amplitude 0.2, slot 0 gets 0.0375 and -0.1, slot 7 gets 0.3 and 0.2. Without a restart the LFOs
// run on from the block before.
void apply(const Setting& s, unsigned block, KV_Vix_Slot_Coefficients& c, KV_Vix_Lfos& lfos) {
  for (unsigned i = 0; i < kSequenceCount; ++i) {
    c.centre[i] = s.centre * float(i + 1) / 8.0f;
    c.sweep_amplitude[i] = i % 2 ? s.amplitude : -0.5f * s.amplitude;
    c.damping_1[i] = s.damping_1;
    c.damping_2[i] = s.damping_2 + 0.01f * float(i);
    c.tap.select(i, i == 3 ? s.type_of_slot_3 : int32_t(i % 3));
    if (s.restart_lfos) lfos.restart(i, 0.5 + double(i) * 3.0 + block, 0.125 * i, 1.0 / 48000.0);
  }
  c.two_stages = s.two_stages;
}

class VixFilterBankLanes : public ::testing::TestWithParam<std::tuple<Layout, KV_Instruction_Set>> {
 protected:
  void SetUp() override {
    if (kv_available_instruction_set(set()) != set()) GTEST_SKIP() << "no AVX2 on this processor";
  }
  Layout layout() const { return std::get<0>(GetParam()); }
  KV_Instruction_Set set() const { return std::get<1>(GetParam()); }
};

// Empty, one frame, shorter and longer than a tile of eight, odd, the
// longest; a slot type outside the three, undamped slots that run into the
// state bound, Filter X switching, and a NaN and an infinity in the input.
TEST_P(VixFilterBankLanes, EveryBlockGivesTheOneSlotStepsBits) {
  // The lengths add up to 1546, the size of the noise buffers; a change here needs the same change
  // there.
  const uint32_t lengths[] = {0, 1, 7, 8, 9, 13, 64, 301, 512, 3, 0, 16, 100, 512};
  const Setting settings[] = {{0.3f, 0.2f, 0.6f, 0.8f, 2, true, true},   {0.05f, 0.04f, 0.8f, 0.8f, 1, false, false},
                              {1.2f, 0.5f, 0.0f, 0.0f, 7, true, false},  {0.9f, 0.3f, 0.2f, 1.0f, -1, false, true},
                              {0.01f, 0.0f, 0.4f, 0.1f, 0, true, false}, {1.5f, 0.1f, 0.0f, 0.3f, 1, true, true}};
  auto left = kv_test::noise(1546, 17u), right = kv_test::noise(1546, 23u);
  // Both special values fall in the last block, which starts at sample 1034. A NaN stays in the
  // filter state once it is there, so an earlier one would spoil the comparisons of the blocks
  // after it.
  left[1400] = std::numeric_limits<float>::quiet_NaN();
  right[1450] = std::numeric_limits<float>::infinity();
  bool bounded = false, not_a_number = false;

  KV_Vix_Filter_Bank bank;
  bank.use_instruction_set(set());
  // Otherwise the AVX2 cases could pass while running the baseline code.
  ASSERT_EQ(bank.get_instruction_set(), set());
  Reference_Bank reference;
  const unsigned channels = layout() == Layout::mono ? 1 : 2;
  unsigned at = 0, block = 0;
  for (uint32_t n : lengths) {
    SCOPED_TRACE(::testing::Message() << "block " << block << " of " << n << " frames");
    const Setting& s = settings[block % std::size(settings)];
    apply(s, block, bank.coefficients, bank.lfos);
    apply(s, block, reference.coefficients, reference.lfos);
    ++block;
    Slot_Buffers ours, theirs;
    const float *l = left.data() + at, *r = right.data() + at;
    switch (layout()) {
      case Layout::mono:
        bank.render_mono(l, ours.ptr[0], n);
        reference.render_mono(l, theirs.ptr[0], n);
        break;
      case Layout::stereo:
        bank.render_stereo(l, r, ours.ptr[0], ours.ptr[1], n);
        reference.render_stereo(l, r, theirs.ptr[0], theirs.ptr[1], n);
        break;
      case Layout::split:
        bank.render_split(l, r, ours.ptr[0], ours.ptr[1], n);
        reference.render_split(l, r, theirs.ptr[0], theirs.ptr[1], n);
        break;
    }
    at += n;
    ours.expect_same(theirs, n, channels);
    // Both channels are compared in mono too, where the second must still hold its initial state.
    for (unsigned c = 0; c < 2; ++c) {
      const KV_Vix_Channel_State &x = bank.channel(c), &y = reference.state[c];
      for (unsigned i = 0; i < kSequenceCount; ++i)
        EXPECT_TRUE(same_bits(x.low1[i], y.low1[i]) && same_bits(x.band1[i], y.band1[i]) &&
                    same_bits(x.low2[i], y.low2[i]) && same_bits(x.band2[i], y.band2[i]) &&
                    same_bits(x.out[i], y.out[i]))
            << "state of channel " << c << " slot " << i;
      for (unsigned i = 0; i < kSequenceCount; ++i) {
        // Looks at the reference's state at the end of each block only, to prove that the settings
        // and the input really reach the bound and the NaN path.
        bounded = bounded || std::fabs(y.low1[i]) == 256.0f || std::fabs(y.band2[i]) == 256.0f;
        not_a_number = not_a_number || std::isnan(y.band1[i]);
      }
    }
    for (unsigned i = 0; i < kSequenceCount; ++i) {
      EXPECT_TRUE(same_bits(bank.lfos.lfo_y1[i], reference.lfos.lfo_y1[i]) &&
                  same_bits(bank.lfos.lfo_y2[i], reference.lfos.lfo_y2[i]) &&
                  same_bits(bank.lfos.lfo_value[i], reference.lfos.lfo_value[i]))
          << "LFO " << i;
      // After an empty block these are still the values of the last frame rendered, although apply
      // has already changed the centres and amplitudes.
      EXPECT_TRUE(same_bits(bank.swept_coefficients()[i], reference.swept[i])) << "swept coefficient " << i;
    }
  }
  EXPECT_TRUE(bounded) << "no slot reached the state bound";
  EXPECT_TRUE(not_a_number) << "the NaN never reached a slot";
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique in
// the suite.
std::string name_of(const ::testing::TestParamInfo<std::tuple<Layout, KV_Instruction_Set>>& info) {
  static const char* const names[] = {"Mono", "Stereo", "Split"};
  const bool avx2 = std::get<1>(info.param) == KV_Instruction_Set::avx2;
  return std::string(names[int(std::get<0>(info.param))]) + (avx2 ? "_AVX2" : "_Baseline");
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, VixFilterBankLanes,
                         ::testing::Combine(::testing::Values(Layout::mono, Layout::stereo, Layout::split),
                                            ::testing::Values(KV_Instruction_Set::baseline, KV_Instruction_Set::avx2)),
                         name_of);

}  // namespace
