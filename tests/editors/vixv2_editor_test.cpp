// Edits in VixV2's editor and the writes they make, and host changes and what
// the editor shows of them, on the real effect: the filter and LFO panel
// sends the shown slot's six parameters, rates follow the tempo in hertz
// while the beats stay, Filter X and the sequence rows.
#include "vixv2_editor_fixture.h"
#include "editor_edit_cases.h"

#include <cmath>

namespace {

// Slot 1's six in the panel's order: frequency, Q, type, beats, depth, phase.
// The effect's defaults: 55 Hz, Q 0.7, "Lowpass", the LFO off, depth and phase 0.
std::vector<Write> slot_one(float beats, float depth) {
  return {{6, 55}, {7, 0.7f}, {5, 0}, {8, beats}, {10, depth}, {9, 0}};
}

struct Edits : EditCases<VixEditor> {};

const EditCase<VixEditor> kEdits[] = {
    {"APanelEditSendsFrequencyQTypeBeatsDepthPhase",
     {},
     [](VixEditor& e) { e.drag_text_slider("lfo_depth_tsv", 10, -4); },
     slot_one(1000, 0.7f)},
    {"TypingRateZeroShowsOffAndSendsBeats1000", [](VixEditor& e) { e.host_sets(8, 2); },
     [](VixEditor& e) { e.type_into("lfo_rate_tf", "0"); }, slot_one(1000, 0),
     [](VixEditor& e) { EXPECT_EQ(e.text_of("lfo_beats_tf"), "Off"); }},
    {"ABeatsFieldShowingOffSendsBeats1000WithAnyOtherEdit",
     {},
     [](VixEditor& e) { e.drag_text_slider("lfo_depth_tsv", 2, 0); },
     slot_one(1000, 0.1f),
     [](VixEditor& e) { EXPECT_EQ(e.text_of("lfo_beats_tf"), "Off"); }},
    {"TypedBeatsShowTheRateAtTheTempoAndAreSent",
     {},
     [](VixEditor& e) { e.type_into("lfo_beats_tf", "4"); },
     slot_one(4, 0),
     [](VixEditor& e) { EXPECT_EQ(e.field("lfo_rate_tf")->floatValue(), 0.5f); }},  // 120 / (4 x 60)
    {"ColumnThreeShowsSlotFourAndSendsNothing",
     {},
     [](VixEditor& e) { e.select_column(3); },
     {},
     [](VixEditor& e) {
       EXPECT_EQ(e.field("filter_frequency_tf")->floatValue(), 440.0f);
       EXPECT_EQ(e.field("lfo_phase_tf")->floatValue(), 0.375f);
       EXPECT_EQ(e.text_of("lfo_beats_tf"), "Off");
     }},
    {"ATypeMenuChangeOnSequenceThreeWrites56",
     {},
     [](VixEditor& e) { e.step("sequencer_type_menu_3", true); },  // from "3 Level", the effect's default
     {{56, 2.0f}}},
    {"FilterXWrites53", {}, [](VixEditor& e) { e.drag_text_slider("go_deep_tsv", 10, -4); }, {{53, 0.7f}}},
    {"TheFilterMenuSendsTheShownSlot",
     [](VixEditor& e) { e.select_column(1); },
     [](VixEditor& e) { e.step("filter_type_menu", true); },
     {{12, 110}, {13, 0.7f}, {11, 1}, {14, 1000}, {16, 0}, {15, 0.125f}}},
    {"MixSliderEightWritesParameter69",
     {},
     [](VixEditor& e) {
       NSRect f = e.frames.at("mix_slider_8");
       e.click(NSMakePoint(NSMidX(f), NSMinY(f) + 2));
     },
     {},
     [](VixEditor& e) {
       ASSERT_EQ(e.writes.size(), 1u);
       EXPECT_EQ(e.writes[0].id, 69u);
       EXPECT_LT(e.writes[0].value, 0.1f);
     }},
    // A rate so slow that its beats pass 1000 is the LFO off.
    {"BeatsFromATypedRateAbove1000ShowOffAndSend1000",
     {},
     [](VixEditor& e) { e.type_into("lfo_rate_tf", "0.001"); },
     {{6, 55}, {7, 0.7f}, {5, 0}, {8, 1000}, {10, 0}, {9, 0}},
     [](VixEditor& e) { EXPECT_EQ(e.text_of("lfo_beats_tf"), "Off"); }},
    // 120 / (1000 x 60) = 0.002 beats: held at the beats field's 1/300.
    {"BeatsFromATypedRateBelowAThreeHundredthAreHeldThere",
     {},
     [](VixEditor& e) { e.type_into("lfo_rate_tf", "1000"); },
     {{6, 55}, {7, 0.7f}, {5, 0}, {8, 0.0033333334f}, {10, 0}, {9, 0}}},
};

TEST_P(Edits, WriteWhatTheyShould) { run_case(); }

INSTANTIATE_TEST_SUITE_P(VixV2Editor, Edits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

using Panel = VixEditor;

TEST_F(Panel, TheRateFollowsTheTempoInHertzWhileTheBeatsStayAndNothingIsWritten) {
  open_editor();
  host_sets(8, 2);
  EXPECT_EQ(field("lfo_rate_tf")->floatValue(), 1.0f);  // tempo 120, two beats per cycle
  EXPECT_EQ(field("lfo_beats_tf")->floatValue(), 2.0f);
  writes.clear();
  host_sets(3, 60);
  EXPECT_EQ(field("lfo_rate_tf")->floatValue(), 0.5f);
  EXPECT_EQ(field("lfo_beats_tf")->floatValue(), 2.0f);
  EXPECT_EQ(writes, (std::vector<Write>{{3, 60}}));  // the host's own, nothing from the editor
}

// The editor's own tempo write comes back as no event; the rates shown are
// re-derived from it all the same (tempo 60, two beats per cycle: 0.5 Hz).
TEST_F(Panel, ATempoTypedOrDraggedInTheEditorReDerivesTheRatesAsATempoEventDoes) {
  open_editor();
  host_sets(8, 2);
  writes.clear();
  type_into("beats_per_minute_tf", "60");
  EXPECT_EQ(field("lfo_rate_tf")->floatValue(), 0.5f);
  EXPECT_EQ(field("lfo_beats_tf")->floatValue(), 2.0f);
  EXPECT_EQ(writes, (std::vector<Write>{{3, 60}}));
  writes.clear();
  drag_text_slider("beats_per_minute_tsv", 6, 0);  // 5 BPM a pixel: 90
  EXPECT_FLOAT_EQ(field("lfo_rate_tf")->floatValue(), 0.75f);
  EXPECT_EQ(writes, (std::vector<Write>{{3, 90}}));
}

TEST_F(Panel, AFrequencyEventUpdatesTheFieldOnlyWhileItsSlotIsShown) {
  open_editor();
  host_sets(12, 321);
  EXPECT_EQ(field("filter_frequency_tf")->floatValue(), 55.0f);
  select_column(1);
  EXPECT_EQ(field("filter_frequency_tf")->floatValue(), 321.0f);
  host_sets(12, 654);
  EXPECT_EQ(field("filter_frequency_tf")->floatValue(), 654.0f);
}

// Beats that are not positive would make the rate infinite or negative: the
// LFO shows and keeps rate 0, off. (The host cannot set a NaN here: the
// parameter refuses it.)
TEST_F(Panel, HostBeatsThatAreNotAPositiveFiniteNumberShowTheLfoOff) {
  open_editor();
  for (float beats : {0.0f, -2.0f}) {
    host_sets(8, 2);
    host_sets(8, beats);
    EXPECT_EQ(field("lfo_rate_tf")->floatValue(), 0.0f) << beats;
    EXPECT_EQ(text_of("lfo_beats_tf"), "Off") << beats;
    writes.clear();
    drag_text_slider("lfo_phase_tsv", 2, 0);
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[3], (Write{8, 1000})) << beats;
  }
}

TEST_F(Panel, EventsForIdsAboveTheMapChangeNothing) {
  open_editor();
  testing::internal::CaptureStderr();
  host_announces(70);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(writes.empty());
}

}  // namespace
