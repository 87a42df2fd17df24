/*
 * Routes edits made in the Pell editor to the effect, and the effect's changes back to the
 * controls. awakeFromNib sets ranges, menus and sliders and gives the panel its rows. After that,
 * the slider and menu callbacks offer an event to the framework's own controls first and pass the
 * panel's share to effect_parameter_did_change, which either shows the newly selected slot or
 * stores and sends the edited one. Events from the effect arrive in effect_parameter_changed,
 * where the sequencer again comes before the panel.
 */
#include "KV_Pell_LumbrelController.h"

#include "panel_controls.h"
#include "widget_kit.h"

namespace KV_WIDGET_NAMESPACE {

using namespace panel_controls;

namespace {

// An item's position is the parameter's value: picking Ring Mod sends 3, and a 3 from the effect
// selects Ring Mod. Reordering the list would change what a stored value shows.
const char* const kTypeItems[] = {"None/Tremolo", "Vibrato",   "Vibrato Reverb",
                                  "Ring Mod",     "Suboctave", "Harmonic Generator"};

}  // namespace

void KV_Pell_LumbrelController::awakeFromNib() {
  set_range(output_level_tf, kPellParameters[kParam_OutputLevel]);
  set_range(wet_level_tf, kPellParameters[kParam_WetDryMix]);

  std::shared_ptr<NSImage> knob_on = bundle_image(*this, "tvs-on"), knob_off = bundle_image(*this, "tvs-off");
  set_up_sequencers(look_with_lines(0.0, 0.9, 0.0));
  set_up_mixers_and_type_menus(SEL(&KV_Pell_LumbrelController::indexed_menu_callback));

  if (_effect_selector_matrix) _effect_selector_matrix->selectCellAtRow(0, 0);
  // The rows must be in place before set_ranges and the first display, as both walk them. The type
  // row has a pop-up and no number field, so set_ranges passes over it.
  panel.set_up(_effect_selector_matrix, {{kPellSlot_Type, nullptr, _effect_type_type_menu},
                                         {kPellSlot_Rate, _effect_rate_tf},
                                         {kPellSlot_Phase, _effect_phase_tf},
                                         {kPellSlot_Depth, _effect_depth_tf},
                                         {kPellSlot_Delay, _effect_delay_tf},
                                         {kPellSlot_Quality, _effect_quality_tf},
                                         {kPellSlot_ToneFactor, _effect_harmonic_tone_factor_tf}});
  // Effect 2's delay reaches 5000 ms; the fields take slot 1's ranges, so the
  // delay field keeps 1000 as every slot's limit and shows a host's larger
  // value as it comes.
  panel.set_ranges(kPellLayout);
  display_data_for_effect(1);
  set_up_popup(_effect_type_type_menu, _effect_type_menu_hidden, kTypeItems,
               SEL(&KV_Pell_LumbrelController::indexed_menu_callback), this);

  // The sliders share this selector, which is called with the text field a slider drives, so
  // slider_callback tells them apart by field.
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

// A field that master_slider_callback claims goes no further. The has_control test keeps an
// unrelated field from resending the shown slot.
void KV_Pell_LumbrelController::slider_callback(NSTextField* field) {
  if (!field || master_slider_callback(field)) return;
  if (panel.has_control(field)) effect_parameter_did_change(field);
}

// The selector must not reach the write branch: its column has already changed by then, so reading
// the controls would copy the previous slot's values over the newly selected one.
void KV_Pell_LumbrelController::effect_parameter_did_change(NSObject* sender) {
  if (panel.is_selector(sender))
    display_data_for_effect(panel.shown_slot());
  else
    set_parameter_for_effect(panel.shown_slot());
}

// The whole panel goes into the slot's shadows, and all seven parameters to the effect in ID order.
void KV_Pell_LumbrelController::set_parameter_for_effect(int slot) {
  // read has to precede send, which takes its values from the shadows. With the third column
  // selected the slot is 3, so read fills the shadows at slot index 2 and send writes that slot's
  // parameters. With no column selected the slot is 0 and both calls do nothing.
  panel.read(slot);
  panel.send(slot, *this);
}

void KV_Pell_LumbrelController::display_data_for_effect(int slot) { panel.show(slot); }

void KV_Pell_LumbrelController::indexed_menu_callback(KV_IndexedPopUpView* popup) {
  if (sequence_type_menu_changed(popup)) return;
  if (panel.has_control(popup)) effect_parameter_did_change(popup);
}

void KV_Pell_LumbrelController::effect_parameter_changed(AudioUnitParameterID id, float value) {
  // An ID the sequencer claims does not reach the panel. One that the panel does not know either
  // is dropped, since its false result is ignored here.
  if (!sequence_row_changed(id, value)) panel.parameter_changed(id, value);
}

void KV_Pell_LumbrelController::register_class(NSClassRegistry& registry) {
  using C = KV_Pell_LumbrelController;
  // Interface files connect by these strings, so a string has to stay as it is when its member is
  // renamed.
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
