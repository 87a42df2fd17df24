/*
 * Connects Dorn's effect panel to the effect in both directions, with one set of controls serving
 * every slot. Edits arrive through slider_callback, indexed_menu_callback or the matrix action and
 * end in set_parameter_for_effect, which writes the shown slot. Values from the effect arrive in
 * effect_parameter_changed. In each direction the shared sequencer and master handlers get the
 * first look, and the panel takes what they decline. awakeFromNib must have run before any of this
 * works.
 */
#include "KV_Dorn_LumbrelController.h"

#include "panel_controls.h"
#include "widget_kit.h"

namespace KV_WIDGET_NAMESPACE {

using namespace panel_controls;

namespace {

// KV_IndexedPopUpView selects and reports items by position, so the order of these lists is part
// of their meaning. Index 3 of the types is "High Pass"; an item inserted before it would shift
// every later index by one.
const char* const kTypeItems[] = {"None/Tremolo", "Low Pass", "Band Pass", "High Pass", "Formant LP", "Formant BP"};
const char* const kStageItems[] = {"One", "Two", "Three", "Four"};
const char* const kFormantItems[] = {"EE", "OO", "I", "U", "ER", "UH", "E", "OW", "AE", "A"};

}  // namespace

void KV_Dorn_LumbrelController::awakeFromNib() {
  set_range(output_level_tf, kDornParameters[kParam_OutputLevel]);
  set_range(wet_level_tf, kDornParameters[kParam_WetDryMix]);

  std::shared_ptr<NSImage> knob_on = bundle_image(*this, "tvs-on"), knob_off = bundle_image(*this, "tvs-off");
  set_up_sequencers(look_with_lines(0.55, 0.55, 0.55));
  set_up_mixers_and_type_menus(SEL(&KV_Dorn_LumbrelController::indexed_menu_callback));

  // The matrix goes back to its first column here because slot 1 is shown below; the two must
  // agree, or the first edit would go to a slot other than the one on display.
  if (_effect_selector_matrix) _effect_selector_matrix->selectCellAtRow(0, 0);
  // Each entry ties a slot parameter to its control: a text field for the numbers, or a null field
  // and a pop-up for the menus.
  panel.set_up(_effect_selector_matrix, {{kDornSlot_Type, nullptr, _effect_type_type_menu},
                                         {kDornSlot_Frequency, _effect_frequency_tf},
                                         {kDornSlot_Resonance, _effect_resonance_tf},
                                         {kDornSlot_Drive, _effect_drive_tf},
                                         {kDornSlot_Stages, nullptr, _effect_stages_popup},
                                         {kDornSlot_Formant, nullptr, _effect_formant_popup}});
  panel.set_ranges(kDornLayout);
  display_data_for_effect(1);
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

// The master fields are tried first, and a true result ends the handling. A field that belongs
// neither to them nor to the panel is ignored.
void KV_Dorn_LumbrelController::slider_callback(NSTextField* field) {
  if (master_slider_callback(field)) return;
  if (panel.has_control(field)) effect_parameter_did_change(field);
}

// The matrix must only display, never write: by then its column names the new slot while the
// controls still hold the old slot's values, so a write would copy one slot over another. Any
// other sender is an edit of the shown slot.
void KV_Dorn_LumbrelController::effect_parameter_did_change(NSObject* sender) {
  if (panel.is_selector(sender))
    display_data_for_effect(panel.shown_slot());
  else
    set_parameter_for_effect(panel.shown_slot());
}

// The whole panel goes into the slot's shadows, and all six parameters to the effect in ID order.
void KV_Dorn_LumbrelController::set_parameter_for_effect(int slot) {
  // The read has to come first, since send is given only the slot number and no control values.
  panel.read(slot);
  panel.send(slot, *this);
}

void KV_Dorn_LumbrelController::display_data_for_effect(int slot) { panel.show(slot); }

void KV_Dorn_LumbrelController::indexed_menu_callback(KV_IndexedPopUpView* popup) {
  if (sequence_type_menu_changed(popup)) return;
  if (panel.has_control(popup)) effect_parameter_did_change(popup);
}

void KV_Dorn_LumbrelController::effect_parameter_changed(AudioUnitParameterID id, float value) {
  if (!sequence_row_changed(id, value)) panel.parameter_changed(id, value);
}

// The strings are the outlet and action names that a nib refers to, so renaming a member does not
// allow its string to change. Both calls use the same class name, so that the shared outlets and
// Dorn's own end up in one entry.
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
