/*
 * Runs one panel of effect controls for eight slots, keeping each slot's six values in the _effect
 * array. User changes arrive through slider_callback, indexed_menu_callback or the matrix action,
 * meet in effect_parameter_did_change and end as a redraw from the array or a write of the shown
 * slot. Host changes arrive through effect_parameter_changed, which turns a parameter ID back into
 * slot and row. Both directions rely on the same ID layout and on the matrix selection to say
 * which slot the controls stand for.
 */
#include "KV_Dorn_LumbrelController.h"

#include "panel_controls.h"
#include "widget_kit.h"

namespace KV_WIDGET_NAMESPACE {

using namespace panel_controls;

namespace {

// Parameter IDs: slot N's six from 5 + 6 (N - 1), in this order.
enum SlotRow { kType, kFrequency, kResonance, kDrive, kStages, kFormant };
constexpr AudioUnitParameterID kFirstSlotParameter = 5;
// Slot 8 ends at 5 + 6 * 8 - 1 = 52; IDs from 53 up to kLastParameter are not slot values and must
// stay out of the slot arithmetic.
constexpr AudioUnitParameterID kLastSlotParameter = 52;

// The index chosen in a menu is sent unchanged as the parameter value, so moving or inserting an
// item in these lists changes what an existing value selects.
const char* const kTypeItems[] = {"None/Tremolo", "Low Pass", "Band Pass", "High Pass", "Formant LP", "Formant BP"};
const char* const kStageItems[] = {"One", "Two", "Three", "Four"};
const char* const kFormantItems[] = {"EE", "OO", "I", "U", "ER", "UH", "E", "OW", "AE", "A"};

}  // namespace

void KV_Dorn_LumbrelController::awakeFromNib() {
  set_range(output_level_tf, 0, 1);
  set_range(wet_level_tf, -1, 1);
  set_range(_effect_frequency_tf, 0, 16000);
  set_range(_effect_resonance_tf, 0, 1);
  set_range(_effect_drive_tf, 0, 1);

  std::shared_ptr<NSImage> knob_on = bundle_image(*this, "tvs-on"), knob_off = bundle_image(*this, "tvs-off");
  set_up_sequencers(look_with_lines(0.55, 0.55, 0.55));
  set_up_mixers_and_type_menus(SEL(&KV_Dorn_LumbrelController::indexed_menu_callback));

  // Column 0 is slot 1, so the fields start from _effect[0]; the host's values follow as parameter
  // events once an effect is attached.
  if (_effect_selector_matrix) _effect_selector_matrix->selectCellAtRow(0, 0);
  show_value(_effect_frequency_tf, _effect[0].frequency);
  show_value(_effect_resonance_tf, _effect[0].resonance);
  show_value(_effect_drive_tf, _effect[0].drive);
  set_up_panel();

  SEL slider(&KV_Dorn_LumbrelController::slider_callback);
  set_up_master_text_sliders(slider, knob_on, knob_off);
  set_up_text_slider(_effect_frequency_tsv, _effect_frequency_tf, slider, 50.0, 5.0, knob_on, knob_off);
  set_up_text_slider(_effect_resonance_tsv, _effect_resonance_tf, slider, 0.05, 0.1, knob_on, knob_off);
  set_up_text_slider(_effect_drive_tsv, _effect_drive_tf, slider, 0.05, 0.1, knob_on, knob_off);
}

void KV_Dorn_LumbrelController::set_up_panel() {
  SEL menu(&KV_Dorn_LumbrelController::indexed_menu_callback);
  set_up_popup(_effect_stages_popup, _hidden_effect_stages_menu, kStageItems, menu, this);
  set_up_popup(_effect_formant_popup, _hidden_effect_formant_menu, kFormantItems, menu, this);
  set_up_popup(_effect_type_type_menu, _effect_type_menu_hidden, kTypeItems, menu, this);
}

// The base class gets the field first, and a true result ends the call. The null test matters
// because an unconnected outlet is null too and would match a null field.
void KV_Dorn_LumbrelController::slider_callback(NSTextField* field) {
  if (master_slider_callback(field)) return;
  if (field && (field == _effect_frequency_tf || field == _effect_resonance_tf || field == _effect_drive_tf))
    effect_parameter_did_change(field);
}

// Choosing a slot must only redraw: the controls still hold the previous slot's values at that
// moment, and writing them would copy those into the newly chosen slot. Any other sender, null
// included, writes the shown slot.
void KV_Dorn_LumbrelController::effect_parameter_did_change(NSObject* sender) {
  if (sender && sender == _effect_selector_matrix)
    display_data_for_effect(selected_slot(_effect_selector_matrix));
  else
    set_parameter_for_effect(selected_slot(_effect_selector_matrix));
}

// Copies the six controls into the slot's shadow and then sends them, so the controls must already
// show this slot. The shadow is updated here because the controller's own writes do not come back
// through effect_parameter_changed. A slot outside 1 to kSequences changes nothing.
void KV_Dorn_LumbrelController::set_parameter_for_effect(int slot) {
  if (slot < 1 || slot > kSequences) return;
  SlotShadow& s = _effect[slot - 1];
  s.type = selected_index(_effect_type_type_menu);
  s.frequency = value_of(_effect_frequency_tf);
  s.resonance = value_of(_effect_resonance_tf);
  s.drive = value_of(_effect_drive_tf);
  s.stages = selected_index(_effect_stages_popup);
  s.formant = selected_index(_effect_formant_popup);
  // Slot 3 starts at 5 + 6 * 2 = 17, so its type is 17, its frequency 18 and its formant 22.
  AudioUnitParameterID b = kFirstSlotParameter + kSlotParameters * (slot - 1);
  set_au_parameter_to_value(b + kType, static_cast<float>(s.type));
  set_au_parameter_to_value(b + kFrequency, s.frequency);
  set_au_parameter_to_value(b + kResonance, s.resonance);
  set_au_parameter_to_value(b + kDrive, s.drive);
  set_au_parameter_to_value(b + kStages, static_cast<float>(s.stages));
  set_au_parameter_to_value(b + kFormant, static_cast<float>(s.formant));
}

void KV_Dorn_LumbrelController::display_data_for_effect(int slot) {
  if (slot < 1 || slot > kSequences) return;
  const SlotShadow& s = _effect[slot - 1];
  show_index(_effect_type_type_menu, s.type);
  show_value(_effect_frequency_tf, s.frequency);
  show_value(_effect_resonance_tf, s.resonance);
  show_value(_effect_drive_tf, s.drive);
  show_index(_effect_stages_popup, s.stages);
  show_index(_effect_formant_popup, s.formant);
}

void KV_Dorn_LumbrelController::indexed_menu_callback(KV_IndexedPopUpView* popup) {
  if (sequence_type_menu_changed(popup)) return;
  if (popup && (popup == _effect_type_type_menu || popup == _effect_stages_popup || popup == _effect_formant_popup))
    effect_parameter_did_change(popup);
}

// A slot's shadow always takes the host's value; the panel shows it only
// while that slot is the one shown.
void KV_Dorn_LumbrelController::effect_parameter_changed(AudioUnitParameterID id, float value) {
  // The lower bound must be checked before the subtraction below, since the ID is unsigned and
  // would wrap.
  if (sequence_row_changed(id, value) || id < kFirstSlotParameter || id > kLastSlotParameter) return;
  // ID 18 leaves 13: 13 / 6 + 1 is slot 3, and 13 % 6 = 1 is kFrequency. The last ID, 52, leaves
  // 47, which is slot 8 and kFormant.
  int slot = static_cast<int>((id - kFirstSlotParameter) / kSlotParameters) + 1;
  SlotShadow& s = _effect[slot - 1];
  bool shown = slot == selected_slot(_effect_selector_matrix);
  switch ((id - kFirstSlotParameter) % kSlotParameters) {
    case kType:
      // Menu values travel as floats; rounding instead of truncating turns 1.9999 into index 2.
      s.type = static_cast<int>(lrintf(value));
      if (shown) show_index(_effect_type_type_menu, s.type);
      break;
    case kFrequency:
      s.frequency = value;
      if (shown) show_value(_effect_frequency_tf, value);
      break;
    case kResonance:
      s.resonance = value;
      if (shown) show_value(_effect_resonance_tf, value);
      break;
    case kDrive:
      s.drive = value;
      if (shown) show_value(_effect_drive_tf, value);
      break;
    case kStages:
      s.stages = static_cast<int>(lrintf(value));
      if (shown) show_index(_effect_stages_popup, s.stages);
      break;
    case kFormant:
      s.formant = static_cast<int>(lrintf(value));
      if (shown) show_index(_effect_formant_popup, s.formant);
      break;
  }
}

// The strings are the names a nib connects by, so they must stay as they are when a member is
// renamed. The slider and menu callbacks are attached in awakeFromNib instead.
void KV_Dorn_LumbrelController::register_class(NSClassRegistry& registry) {
  using C = KV_Dorn_LumbrelController;
  register_shared_outlets<C>(registry, "KV_Dorn_LumbrelController");
  NSClassRegistry::Builder<C>(registry.entry("KV_Dorn_LumbrelController"))
      .outlet("_effect_selector_matrix", &C::_effect_selector_matrix)
      .outlet("_effect_frequency_tf", &C::_effect_frequency_tf)
      .outlet("_effect_frequency_tsv", &C::_effect_frequency_tsv)
      .outlet("_effect_resonance_tf", &C::_effect_resonance_tf)
      .outlet("_effect_resonance_tsv", &C::_effect_resonance_tsv)
      .outlet("_effect_drive_tf", &C::_effect_drive_tf)
      .outlet("_effect_drive_tsv", &C::_effect_drive_tsv)
      .outlet("_effect_stages_popup", &C::_effect_stages_popup)
      .outlet("_hidden_effect_stages_menu", &C::_hidden_effect_stages_menu)
      .outlet("_effect_formant_popup", &C::_effect_formant_popup)
      .outlet("_hidden_effect_formant_menu", &C::_hidden_effect_formant_menu)
      .outlet("_effect_type_menu_hidden", &C::_effect_type_menu_hidden)
      .outlet("_effect_type_type_menu", &C::_effect_type_type_menu)
      .action("effect_parameter_did_change:", &C::effect_parameter_did_change);
}

}  // namespace KV_WIDGET_NAMESPACE
