// Edits in Pell's editor and the writes they make, and host changes and what
// the editor shows of them, on the real effect: the shared effect panel sends
// all seven parameters of the shown slot, and the sequence rows their own.
#include "editor_fixture.h"
#include "editor_edit_cases.h"
#include "editor_drawing.h"

namespace {

// 76 is the highest ID the recorder subscribes to, so a change to parameter 77 would never appear
// in `writes`.
constexpr EditorUnderTest kPellEditor{KV_PELL_COMPONENT_PATH, "PellViewFactory", "PellView", 76};

// The base for the table-driven edits and, as Panel, for the plain tests. GoogleTest builds
// fixtures without arguments, so the default constructor binds Pell's description here.
struct PellEditor : EditorFixture<_KV_Pell_Bezier_Sequence> {
  PellEditor() : EditorFixture(kPellEditor) {}
  // Columns count from 0 and slots from 1: column 1 is slot 2, clicked 32 * 1 + 16 = 48 px from
  // the matrix's left edge.
  void select_column(int column) { select_slot(column + 1, "_effect_selector_matrix"); }
  void scroll(const std::string& id, double dy) {
    auto event = NSEvent::scrollEvent(centre_of(id), 0, dy, 0, window.get());
    window->sendEvent(event.get());
    pump();
  }
};

// A slot's seven in ID order from b, over the effect's defaults (None/Tremolo,
// rate 1 Hz, phase 0, depth 0, delay 0, quality 0, tone factor 1) with one changed.
std::vector<Write> slot_writes(AudioUnitParameterID b, unsigned row, float value) {
  // b is 5 + 7 * (slot - 1): 5 for slot 1, 12 for slot 2, 54 for slot 8. Row is the offset from b,
  // so slot_writes(12, 4, 0.7f) expects the new value at ID 16 and defaults at the other six. The
  // order counts, because run_case compares whole vectors.
  std::vector<Write> writes{{b, 0}, {b + 1, 1}, {b + 2, 0}, {b + 3, 0}, {b + 4, 0}, {b + 5, 0}, {b + 6, 1}};
  writes[row].value = value;
  return writes;
}

struct Edits : EditCases<PellEditor> {};

// A drag of (10, -4) raises a value by 0.7: delay goes from 0 to 0.7 and rate from 1 to 1.7. Cases
// with an empty write list and a check of their own are judged by the check alone, since run_case
// then skips the comparison.
const EditCase<PellEditor> kEdits[] = {
    {"ADelayDragWithSlotTwoShownSendsItsSevenParametersInIdOrder", [](PellEditor& e) { e.select_column(1); },
     [](PellEditor& e) { e.drag_text_slider("_effect_delay_tsv", 10, -4); }, slot_writes(12, 4, 0.7f)},
    {"ARateDragSendsTheSameSeven", [](PellEditor& e) { e.select_column(1); },
     [](PellEditor& e) { e.drag_text_slider("_effect_rate_tsv", 10, -4); }, slot_writes(12, 1, 1.7f)},
    {"AQualityScrollStepIsAThousandth",
     {},
     [](PellEditor& e) { e.scroll("_effect_quality_tsv", 1); },
     slot_writes(5, 5, 0.001f)},
    {"TheQualityFieldsRangeHoldsADragAtMinusOne",
     {},
     [](PellEditor& e) { e.drag_text_slider("_effect_quality_tsv", -100, 100); },
     slot_writes(5, 5, -1.0f)},
    {"TheDepthFieldsRangeHoldsADragAtTwenty",
     {},
     [](PellEditor& e) { e.drag_text_slider("_effect_depth_tsv", 300, -300); },
     slot_writes(5, 3, 20.0f)},
    {"TheToneFactorFieldsRangeHoldsADragAtTwo",
     {},
     [](PellEditor& e) { e.drag_text_slider("_effect_harmonic_tone_factor_tsv", 100, -100); },
     slot_writes(5, 6, 2.0f)},
    {"ADepthTypedIntoItsFieldSendsTheShownSlotsSeven", [](PellEditor& e) { e.select_column(2); },
     [](PellEditor& e) { e.type_into("_effect_depth_tf", "12.5"); }, slot_writes(19, 3, 12.5f)},
    {"ChoosingVibratoReverbWritesTwoToTheShownSlotsType",
     {},
     [](PellEditor& e) {
       // The first step takes the type from 0 to 1 and sends its own seven writes. They are
       // dropped so that only the second step, from 1 to 2, is compared.
       e.step("_effect_type_type_menu", true);
       e.writes.clear();
       e.step("_effect_type_type_menu", true);
     },
     slot_writes(5, 0, 2.0f)},
    {"ChoosingTwoLevelWritesOneToParameter62",
     {},
     [](PellEditor& e) { e.step("sequencer_type_menu_2", true); },
     {{62, 1.0f}}},
    {"MixSliderEightWritesParameter76",
     {},
     [](PellEditor& e) {
       // Two pixels above the slider's bottom edge gives a value near 0 but not an exact one, so
       // the check tests a bound instead of listing a write.
       NSRect f = e.frames.at("mix_slider_8");
       e.click(NSMakePoint(NSMidX(f), NSMinY(f) + 2));
     },
     {},
     [](PellEditor& e) {
       // Fatal, so that writes[0] is not read from an empty vector.
       ASSERT_EQ(e.writes.size(), 1u);
       EXPECT_EQ(e.writes[0].id, 76u);
       EXPECT_LT(e.writes[0].value, 0.1f);
     }},
    {"AHostChangeOfEffectSevenRateWhileSlotTwoIsShownUpdatesOnlyItsShadow",
     [](PellEditor& e) { e.select_column(1); },
     [](PellEditor& e) {
       // ID 48 is slot 7's rate: 5 + 7 * 6 + 1.
       e.host_sets(48, 7.5f);
       e.writes.clear();  // the host's own write
       // Slot 2 is still shown, so its own rate of 1 must stay in the field. Column 6 then brings
       // up slot 7, whose field must read 7.5.
       EXPECT_EQ(e.field("_effect_rate_tf")->floatValue(), 1.0f);
       e.select_column(6);
     },
     {},
     [](PellEditor& e) { EXPECT_EQ(e.field("_effect_rate_tf")->floatValue(), 7.5f); }},
    // The effect lets Effect 2's delay reach 5000 ms; the field's range stays
    // 1000 and shows the host's value as it comes.
    {"EffectTwosDelayFromTheHostShowsUnclamped",
     [](PellEditor& e) { e.select_column(1); },
     [](PellEditor& e) {
       // ID 16 is slot 2's delay, 12 + 4.
       e.host_sets(16, 3000);
       e.writes.clear();
     },
     {},
     [](PellEditor& e) { EXPECT_EQ(e.field("_effect_delay_tf")->floatValue(), 3000.0f); }},
    // The last slot parameter: a host event for it reaches the shown panel
    // and its shadow, so the next panel edit of slot 8 sends it, not the old.
    {"AHostEventForEffectEightsToneFactorIsShownAndKeptByTheNextEdit", [](PellEditor& e) { e.select_column(7); },
     [](PellEditor& e) {
       // ID 60 is slot 8's tone factor, 54 + 6. Its write must be cleared before the drag, or the
       // comparison would find eight writes instead of seven.
       e.host_sets(60, 0.5f);
       e.writes.clear();
       EXPECT_EQ(e.field("_effect_harmonic_tone_factor_tf")->floatValue(), 0.5f);
       e.drag_text_slider("_effect_delay_tsv", 10, -4);
     },
     [] {
       // Two values differ from the defaults: the dragged delay at ID 58 and the host's tone
       // factor at ID 60.
       auto writes = slot_writes(54, 4, 0.7f);
       writes[6].value = 0.5f;
       return writes;
     }()},
    {"AnEventForId77IsIgnored",
     {},
     [](PellEditor& e) { e.host_announces(77); },
     {},
     [](PellEditor& e) { EXPECT_EQ(e.field("_effect_rate_tf")->floatValue(), 1.0f); }},
};

TEST_P(Edits, WriteWhatTheyShould) { run_case(); }

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(PellEditor, Edits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

using Panel = PellEditor;

TEST_F(Panel, TheTypeMenuOffersTheSixEffectsAndTheSequenceMenusTheirThreeTypes) {
  open_editor();
  // The order matters as well as the titles: an item's index is the type value written, as with
  // "Vibrato Reverb" at index 2 in the edit above.
  const std::vector<std::string> types{"None/Tremolo", "Vibrato",   "Vibrato Reverb",
                                       "Ring Mod",     "Suboctave", "Harmonic Generator"};
  const std::pair<const char*, std::vector<std::string>> menus[] = {
      {"_effect_type_menu_hidden", types},
      {"hidden_menu_2", {"2 Off", "2 Level", "2 Curve"}},
      {"hidden_beat_menu_8", {"Whole", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"}},
  };
  for (const auto& [id, items] : menus) {
    // widget() skips hidden views, so these menus need the lookup that accepts them.
    NSPopUpButton* button = hidden_button(id);
    ASSERT_TRUE(button);
    std::vector<std::string> titles;
    for (NSInteger i = 0; i < button->numberOfItems(); ++i) titles.push_back(button->itemTitleAtIndex(i));
    EXPECT_EQ(titles, items) << id;
  }
}

TEST_F(Panel, TheBackgroundImageFillsTheViewAndARecordsCurveIsDrawnWhereItRuns) {
  open_editor();
  // Drawn before the record changes, as the baseline for the comparison below.
  auto plain = draw(*view);
  ASSERT_NO_FATAL_FAILURE(expect_background_at(*plain,
                                               KV_PELL_COMPONENT_PATH
                                               "/Contents/Resources/PellViewFactory.bundle/Contents/Resources/"
                                               "Pell-ui-brushed.png",
                                               {NSMakePoint(2, 2), NSMakePoint(1101, 877), NSMakePoint(548, 400)}));

  ASSERT_EQ(set_triangle_on_sequence_one(), noErr);
  // The open editor learns of the new record through its listeners, so they must run before the
  // second drawing.
  pump();
  auto drawn = draw(*view);
  // The triangle passes level 0.5 at beats 0.5 and 1.5, where the pixels must change. Envelope 5
  // must keep its pixels.
  expect_triangle_drawn(*plain, *drawn);
}

}  // namespace
