// What each product makes of an indexed parameter outside its choices, through the component as
// a host drives it: the slot runs what the value reads as (a pass-through, the one-stage ladder,
// the last vowel, no output, a slot that adds nothing), not the nearest choice.
#include "dorn_layout.h"
#include "pell_layout.h"
#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"
#include "suite_effects.h"
#include "vix_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace kvreliability;

namespace {

constexpr double kSampleRate = 44100.0;
constexpr UInt32 kSlice = 512;
constexpr unsigned kSlices = 40;  // 0.46 s: eight control updates

struct Setting {
  AudioUnitParameterID id;
  float value;
};

struct Row {
  const char* product;
  const char* what;
  std::vector<Setting> base;     // the setting every render of the row shares
  Setting written;               // the value outside the parameter's choices
  std::vector<Setting> as_read;  // an in-range setting that runs as the written value does
  Setting nearest;               // the nearest choice, which runs something else
};

// Sequence 1 a curve at level 1 throughout, so that Curve and Level give the same mix and Off
// and a type outside 0..2 the same silence of the slot.
template <class Record>
void level_one_curve(kvhost::HostedEffect& effect) {
  const float durations[] = {1.0f, 1.0f};
  const float levels[] = {1.0f, 1.0f, 1.0f};
  Record record;
  init_sequence_header(record);
  build_linear_sequence(record, durations, levels, 2);
  ASSERT_EQ(AudioUnitSetProperty(effect.unit(), kSequenceProperty_1, kAudioUnitScope_Global, 0, &record,
                                 sizeof record),
            noErr);
}

std::vector<float> render(const Row& row, const std::vector<Setting>& settings) {
  std::filesystem::path bundle;
  for (const auto& b : suite_bundles())
    if (product_name(b) == row.product) bundle = b;
  auto effect = open_effect(bundle, 1, kSampleRate, kSlice);
  if (std::strcmp(row.product, "VixV2") == 0)
    level_one_curve<_KV_Vix_Bezier_Sequence>(*effect);
  else
    level_one_curve<_KV_Dorn_Bezier_Sequence>(*effect);
  for (const auto* list : {&row.base, &settings})
    for (const Setting& s : *list) effect->set_parameter(s.id, s.value);

  std::mt19937 generator(1905);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> in(kSlice), out(kSlice), all;
  const float* input[] = {in.data()};
  float* output[] = {out.data()};
  for (unsigned s = 0; s < kSlices; ++s) {
    for (float& x : in) x = noise(generator);
    effect->render(input, output, kSlice);
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

TEST(ParameterContract, AnIndexedValueOutsideItsChoicesRunsAsItReads) {
  const unsigned dorn_type = kDornSlots.id(0, kDornSlot_Type), stages = kDornSlots.id(0, kDornSlot_Stages),
                 formant = kDornSlots.id(0, kDornSlot_Formant), pell_type = kPellSlots.id(0, kPellSlot_Type),
                 filter_type = kVixSlots.id(0, kVixField_FilterType);
  const Setting dorn_level{kDornSequenceTypeId, 1.0f}, pell_level{kPellSequenceTypeId, 1.0f};
  const Row rows[] = {
      {"Dorn", "Type 5.6 rounds to 6: the pass pair", {dorn_level}, {dorn_type, 5.6f}, {{dorn_type, 0}}, {dorn_type, 5}},
      {"Dorn", "Type 6: the pass pair", {dorn_level}, {dorn_type, 6}, {{dorn_type, 0}}, {dorn_type, 5}},
      {"Dorn", "Stages 4: the one-stage ladder", {dorn_level, {dorn_type, 1}}, {stages, 4}, {{stages, 0}}, {stages, 3}},
      {"Dorn", "Formant -1: the last vowel", {dorn_level, {dorn_type, 4}}, {formant, -1}, {{formant, 9}}, {formant, 0}},
      {"Pell", "Type 6: the pass pair", {pell_level}, {pell_type, 6}, {{pell_type, 0}}, {pell_type, 5}},
      {"VixV2", "Filter Type 5: no output", {}, {filter_type, 5}, {{kVixSequenceTypeId, 0}}, {filter_type, 2}},
      {"Dorn", "Sequence Type 3: adds nothing", {}, {kDornSequenceTypeId, 3}, {{kDornSequenceTypeId, 0}},
       {kDornSequenceTypeId, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.product << ", " << row.what);
    const auto written = render(row, {row.written});
    EXPECT_EQ(written, render(row, row.as_read));
    EXPECT_NE(written, render(row, {row.nearest})) << "the nearest choice runs something else";
  }
}

}  // namespace
