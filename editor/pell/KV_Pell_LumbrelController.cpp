/*
 * Keeps three copies of each slot's effect values in step: the panel controls, the slot shadows
 * and the audio unit's parameters. An edit reads the whole panel into the selected slot's shadow
 * and sends it on; a host change goes to the shadow first and reaches the controls only when its
 * slot is selected. Slider, menu and host events are offered to the shared handlers first, and
 * what those decline is matched against the effect panel. The panel loops rely on panel_fields()
 * and shadow_values() having the same order as the parameter IDs.
 */
#include "KV_Pell_LumbrelController.h"

#include "panel_controls.h"
#include "widget_kit.h"

#include <algorithm>

namespace KV_WIDGET_NAMESPACE {

using namespace panel_controls;

namespace {

// Parameter IDs: slot N's seven from 5 + 7 (N - 1), the type first.
constexpr AudioUnitParameterID kFirstSlotParameter = 5;
// Eight slots of seven parameters starting at 5 end at 5 + 7 * 8 - 1 = 60.
constexpr AudioUnitParameterID kLastSlotParameter = 60;

// An item's position is the type value stored and sent, so reordering the list would change what
// existing values mean.
const char* const kTypeItems[] = {"None/Tremolo", "Vibrato",   "Vibrato Reverb",
                                  "Ring Mod",     "Suboctave", "Harmonic Generator"};

}  // namespace

// Entry i is the field for row i + 1 of a slot, row 0 being the type menu. The order must match
// shadow_values(), and an unconnected outlet leaves a null entry.
std::array<NSTextField*, 6> KV_Pell_LumbrelController::panel_fields() const {
  return {_effect_rate_tf,  _effect_phase_tf,   _effect_depth_tf,
          _effect_delay_tf, _effect_quality_tf, _effect_harmonic_tone_factor_tf};
}

// Pointers to members let one loop walk the fields and the shadow together. The type is left out
// because it is an int shown by a menu.
std::array<float KV_Pell_LumbrelController::SlotShadow::*, 6> KV_Pell_LumbrelController::shadow_values() {
  return {&SlotShadow::rate,  &SlotShadow::phase,   &SlotShadow::depth,
          &SlotShadow::delay, &SlotShadow::quality, &SlotShadow::harmonic_tone_factor};
}

void KV_Pell_LumbrelController::awakeFromNib() {
  set_range(output_level_tf, 0, 1);
  set_range(wet_level_tf, -1, 1);
  set_range(_effect_rate_tf, 0, 5000);
  set_range(_effect_phase_tf, 0, 1);
  set_range(_effect_depth_tf, 0, 20);
  // Effect 2's delay reaches 5000 ms; the field keeps 1000 as every slot's
  // limit, and shows a host's larger value as it comes.
  set_range(_effect_delay_tf, 0, 1000);
  set_range(_effect_quality_tf, -1, 1);
  set_range(_effect_harmonic_tone_factor_tf, 0, 2);

  std::shared_ptr<NSImage> knob_on = bundle_image(*this, "tvs-on"), knob_off = bundle_image(*this, "tvs-off");
  set_up_sequencers(look_with_lines(0.0, 0.9, 0.0));
  set_up_mixers_and_type_menus(SEL(&KV_Pell_LumbrelController::indexed_menu_callback));

  // The matrix starts on column 0, which is slot 1, so the panel is filled from that slot's shadow
  // to agree with it.
  if (_effect_selector_matrix) _effect_selector_matrix->selectCellAtRow(0, 0);
  display_data_for_effect(1);
  set_up_popup(_effect_type_type_menu, _effect_type_menu_hidden, kTypeItems,
               SEL(&KV_Pell_LumbrelController::indexed_menu_callback), this);

  SEL slider(&KV_Pell_LumbrelController::slider_callback);
  set_up_master_text_sliders(slider, knob_on, knob_off);
  set_up_text_slider(_effect_rate_tsv, _effect_rate_tf, slider, 0.05, 0.1, knob_on, knob_off);
  set_up_text_slider(_effect_phase_tsv, _effect_phase_tf, slider, 0.05, 0.1, knob_on, knob_off);
  set_up_text_slider(_effect_depth_tsv, _effect_depth_tf, slider, 0.05, 0.125, knob_on, knob_off);
  set_up_text_slider(_effect_delay_tsv, _effect_delay_tf, slider, 0.05, 0.01, knob_on, knob_off);
  set_up_text_slider(_effect_quality_tsv, _effect_quality_tf, slider, 0.05, 0.001, knob_on, knob_off);
  set_up_text_slider(_effect_harmonic_tone_factor_tsv, _effect_harmonic_tone_factor_tf, slider, 0.05, 0.01, knob_on,
                     knob_off);
}

void KV_Pell_LumbrelController::slider_callback(NSTextField* field) {
  // Null must stop here: an unconnected outlet is null in panel_fields() too, and the search below
  // would match it.
  if (!field || master_slider_callback(field)) return;
  auto fields = panel_fields();
  if (std::find(fields.begin(), fields.end(), field) != fields.end()) effect_parameter_did_change(field);
}

void KV_Pell_LumbrelController::effect_parameter_did_change(NSObject* sender) {
  // A click in the matrix only changes which slot is shown. Any other sender is an edit, so the
  // panel is written to the slot selected now.
  if (sender && sender == _effect_selector_matrix)
    display_data_for_effect(selected_slot(_effect_selector_matrix));
  else
    set_parameter_for_effect(selected_slot(_effect_selector_matrix));
}

// Takes the panel's contents as the slot's new values, so the panel must be showing that slot, or
// another slot's values would overwrite it.
void KV_Pell_LumbrelController::set_parameter_for_effect(int slot) {
  if (slot < 1 || slot > kSequences) return;
  SlotShadow& s = _effect[slot - 1];
  s.type = selected_index(_effect_type_type_menu);
  auto fields = panel_fields();
  auto values = shadow_values();
  for (size_t i = 0; i < fields.size(); ++i) s.*values[i] = value_of(fields[i]);
  // For slot 3 the base is 5 + 7 * 2 = 19: the type goes to 19 and the six fields to 20 through
  // 25.
  AudioUnitParameterID b = kFirstSlotParameter + kSlotParameters * (slot - 1);
  set_au_parameter_to_value(b, static_cast<float>(s.type));
  for (size_t i = 0; i < values.size(); ++i) set_au_parameter_to_value(b + 1 + i, s.*values[i]);
}

// Copies from shadow to controls only. Slots count from 1, and a number outside the range leaves
// the panel as it is.
void KV_Pell_LumbrelController::display_data_for_effect(int slot) {
  if (slot < 1 || slot > kSequences) return;
  const SlotShadow& s = _effect[slot - 1];
  show_index(_effect_type_type_menu, s.type);
  auto fields = panel_fields();
  auto values = shadow_values();
  for (size_t i = 0; i < fields.size(); ++i) show_value(fields[i], s.*values[i]);
}

void KV_Pell_LumbrelController::indexed_menu_callback(KV_IndexedPopUpView* popup) {
  if (sequence_type_menu_changed(popup)) return;
  if (popup && popup == _effect_type_type_menu) effect_parameter_did_change(popup);
}

// A slot's shadow always takes the host's value; the panel shows it only
// while that slot is the one shown.
void KV_Pell_LumbrelController::effect_parameter_changed(AudioUnitParameterID id, float value) {
  // The lower bound has to be checked before the subtraction below, since parameter IDs are
  // unsigned and an ID under 5 would wrap to a huge number.
  if (sequence_row_changed(id, value) || id < kFirstSlotParameter || id > kLastSlotParameter) return;
  // ID 37 is 32 past the first: 32 / 7 gives slot 5 and 32 % 7 gives row 4, the delay.
  int slot = static_cast<int>((id - kFirstSlotParameter) / kSlotParameters) + 1;
  unsigned row = (id - kFirstSlotParameter) % kSlotParameters;
  SlotShadow& s = _effect[slot - 1];
  bool shown = slot == selected_slot(_effect_selector_matrix);
  if (row == 0) {
    // The host sends the type as a float, so it is rounded to the nearest index rather than cut
    // off.
    s.type = static_cast<int>(lrintf(value));
    if (shown) show_index(_effect_type_type_menu, s.type);
    return;
  }
  // Row 0 has returned above, so row - 1 runs from 0 to 5 and fits both arrays.
  s.*shadow_values()[row - 1] = value;
  if (shown) show_value(panel_fields()[row - 1], value);
}

void KV_Pell_LumbrelController::register_class(NSClassRegistry& registry) {
  using C = KV_Pell_LumbrelController;
  // Both steps use the same class name, so the shared outlets and the panel's own belong to one
  // entry.
  register_shared_outlets<C>(registry, "KV_Pell_LumbrelController");
  NSClassRegistry::Builder<C>(registry.entry("KV_Pell_LumbrelController"))
      .outlet("_effect_selector_matrix", &C::_effect_selector_matrix)
      .outlet("_effect_rate_tf", &C::_effect_rate_tf)
      .outlet("_effect_rate_tsv", &C::_effect_rate_tsv)
      .outlet("_effect_phase_tf", &C::_effect_phase_tf)
      .outlet("_effect_phase_tsv", &C::_effect_phase_tsv)
      .outlet("_effect_depth_tf", &C::_effect_depth_tf)
      .outlet("_effect_depth_tsv", &C::_effect_depth_tsv)
      .outlet("_effect_delay_tf", &C::_effect_delay_tf)
      .outlet("_effect_delay_tsv", &C::_effect_delay_tsv)
      .outlet("_effect_quality_tf", &C::_effect_quality_tf)
      .outlet("_effect_quality_tsv", &C::_effect_quality_tsv)
      .outlet("_effect_harmonic_tone_factor_tf", &C::_effect_harmonic_tone_factor_tf)
      .outlet("_effect_harmonic_tone_factor_tsv", &C::_effect_harmonic_tone_factor_tsv)
      .outlet("_effect_type_menu_hidden", &C::_effect_type_menu_hidden)
      .outlet("_effect_type_type_menu", &C::_effect_type_type_menu)
      .action("effect_parameter_did_change:", &C::effect_parameter_did_change);
}

}  // namespace KV_WIDGET_NAMESPACE
