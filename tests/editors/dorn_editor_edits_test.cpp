// Edits in Dorn's editor and the writes they make, and host changes and what
// the editor shows of them, on the real effect.
#include "dorn_editor_fixture.h"
#include "editor_edit_cases.h"

#include <cmath>

namespace {

// The effect's defaults for a slot: None/Tremolo, 800 Hz, resonance 0.5,
// drive 0.333, one stage, vowel "EE".
std::vector<Write> slot_writes(AudioUnitParameterID b, float resonance) {
  // A slot owns six consecutive parameters and b is the first: 5 for slot 1, then 6 more per slot,
  // so slot 3 starts at 17. An edit to one field sends all six, which is why the unchanged
  // defaults are listed too.
  return {{b, 0}, {b + 1, 800}, {b + 2, resonance}, {b + 3, 0.333f}, {b + 4, 0}, {b + 5, 0}};
}

struct Edits : EditCases<DornEditor> {};

// A row holds the test's name, an optional preparation, the edit, the expected writes in order,
// and an optional check of the editor afterwards. Writes made by the preparation are not listed:
// the beat pop-up row steps twice but expects one write.
const EditCase<DornEditor> kEdits[] = {
    {"ResonanceDragWithSlotThreeShownSendsItsSixParametersInIdOrder", [](DornEditor& e) { e.select_slot(3); },
     [](DornEditor& e) { e.drag_text_slider("_effect_resonance_tsv", 10, -4); },
     slot_writes(17, 1.0f)},  // 0.5 + 14 x 0.05, held at the field's maximum
    {"DoubleClickingTheFrequencyTextSliderRestoresTheSetUpsZeroAndSendsTheSlot",
     {},
     [](DornEditor& e) { e.click(e.centre_of("_effect_frequency_tsv"), 2); },
     {{5, 0}, {6, 0}, {7, 0.5f}, {8, 0.333f}, {9, 0}, {10, 0}}},
    {"TypingADriveSendsTheShownSlot",
     {},
     [](DornEditor& e) {
       e.click("_effect_drive_tf");
       // Five backspaces clear a text as long as 0.333, and the return ends the edit, which sends
       // the slot.
       for (const char* key : {"\b", "\b", "\b", "\b", "\b", "0", ".", "7", "\r"}) e.type(key);
       e.pump();
     },
     {{5, 0}, {6, 800}, {7, 0.5f}, {8, 0.7f}, {9, 0}, {10, 0}}},
    {"ChoosingThreeCurveWritesTwoToParameter55",
     [](DornEditor& e) { e.host_sets(55, 1); },
     [](DornEditor& e) { e.step("sequencer_type_menu_3", true); },
     {{55, 2.0f}}},
    {"MixSliderEightWritesParameter68",
     {},
     [](DornEditor& e) {
       NSRect f = e.frames.at("mix_slider_8");
       // Two points inside the edge with the largest y, close to the slider's maximum. The exact
       // value depends on the slider's geometry, so the check only asks for more than 0.9.
       e.click(NSMakePoint(NSMidX(f), NSMaxY(f) - 2));
     },
     {},
     [](DornEditor& e) {
       auto& w = e.writes;
       // Has to be fatal, since the next lines index the first write.
       ASSERT_EQ(w.size(), 1u);
       EXPECT_EQ(w[0].id, 68u);
       EXPECT_GT(w[0].value, 0.9f);
     }},
    {"AnOutputDragPastOneWritesOne",
     {},
     [](DornEditor& e) { e.drag_text_slider("output_level_tsv", 100, -100); },
     {{0, 1.0f}}},
    {"SyncOnWritesOneToParameterTwoAndThenATempoDragWritesNothing",
     {},
     [](DornEditor& e) {
       e.click("sync_to_host_checkbox");
       // Follows the sync click on purpose: the tempo controls are now disabled, so the drag must
       // add nothing to the single write of parameter 2.
       e.drag_text_slider("beats_per_minute_tsv", 10, 0);
     },
     {{2, 1.0f}},
     [](DornEditor& e) {
       EXPECT_FALSE(e.field("beats_per_minute_tf")->isEnabled());
       e.host_sets(3, 90.0f);  // the effect's tempo events still reach the field
       EXPECT_EQ(e.field("beats_per_minute_tf")->floatValue(), 90.0f);
     }},
    {"SplitWritesOneToParameterFour", {}, [](DornEditor& e) { e.click("split_stereo_checkbox"); }, {{4, 1.0f}}},
    {"BeatPopUpThreeSetToAQuarterWritesItsRecordOnceWithDivisionOne",
     [](DornEditor& e) { e.step("sequencer_View_3_beat_popup", false); },  // "1/2"
     [](DornEditor& e) { e.step("sequencer_View_3_beat_popup", true); },
     {{80103, 1.0f}}},
    {"AMatrixClickWritesNothing",
     {},
     [](DornEditor& e) { e.select_slot(6); },
     {},
     [](DornEditor& e) { EXPECT_EQ(e.field("_effect_frequency_tf")->floatValue(), 800.0f); }},
    {"AHostChangeOfEffectTwoDriveWhileSlotFiveIsShownUpdatesOnlyThatShadow",
     [](DornEditor& e) { e.select_slot(5); },
     [](DornEditor& e) {
       // Id 14 is slot 2's drive: 5 + 6 + 3.
       e.host_sets(14, 0.9f);
       e.writes.clear();  // the host's own write
       // Slot 5 is on show and must keep its own drive; the host's value appears only once slot 2
       // is selected.
       EXPECT_EQ(e.field("_effect_drive_tf")->floatValue(), 0.333f);
       e.select_slot(2);
     },
     {},
     [](DornEditor& e) { EXPECT_EQ(e.field("_effect_drive_tf")->floatValue(), 0.9f); }},
    {"StagesOfTwoPointSixFromTheHostSelectFour",
     {},
     [](DornEditor& e) {
       // 2.6 rounds to index 3, the fourth item; cutting off the fraction would select "Three".
       e.host_sets(9, 2.6f);
       e.writes.clear();
     },
     {},
     [](DornEditor& e) { EXPECT_EQ(e.hidden_button("_hidden_effect_stages_menu")->titleOfSelectedItem(), "Four"); }},
    {"AnEventForId69IsIgnored",
     {},
     [](DornEditor& e) { e.host_announces(69); },
     {},
     [](DornEditor& e) { EXPECT_EQ(e.hidden_button("hidden_menu_8")->titleOfSelectedItem(), "8 Off"); }},
};

TEST_P(Edits, WritesWhatTheEditMeans) { run_case(); }

// Test names come from the rows, so each must be unique and use only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(DornEditor, Edits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
