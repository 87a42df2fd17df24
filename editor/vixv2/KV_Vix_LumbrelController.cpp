/*
 * Keeps two forms of each slot's LFO speed in step, beats per cycle and hertz, and routes filter,
 * LFO and Filter X edits to the effect. The effect receives beats; the hertz live in lfo_rate and
 * are derived again when the tempo or a beats parameter changes. An edit of one field first
 * updates the other, then set_filter_lfo_parameter_for_filter reads both, completes the panel's
 * shadows and sends the slot. The panel's beats row has no control, so this class reads and shows
 * that field itself.
 */
#include "KV_Vix_LumbrelController.h"

#include "RuvidoBigTimeController.h"
#include "panel_controls.h"
#include "widget_kit.h"

#include <cmath>

namespace KV_WIDGET_NAMESPACE {

using namespace panel_controls;

namespace {

// Both the text shown and the mark of a stopped LFO. shows_off has to compare the string, because
// the field's float value for such text is 0, not the stopped value.
constexpr const char* kOff = "Off";
// The beats field's range, that of every slot's LFO Rate: 1/300 beat to the stopped LFO.
const KV_Parameter_Row& kBeatsRow = kVixParameters[kVixSlots.id(0, kVixField_LfoBeats)];

// An item's position is the parameter's value: 0 for Lowpass, 1 for Bandpass, 2 for Highpass.
const char* const kFilterItems[] = {"Lowpass", "Bandpass", "Highpass"};

bool shows_off(const NSTextField* field) { return field && field->stringValue() == kOff; }

}  // namespace

void KV_Vix_LumbrelController::awakeFromNib() {
  set_range(lfo_beats_tf, kBeatsRow);
  set_navigation_tab_order();

  std::shared_ptr<NSImage> knob_on = bundle_image(*this, "tvs-on"), knob_off = bundle_image(*this, "tvs-off");
  std::shared_ptr<NSColor> curve = NSColor::colorWithDeviceRed(0.04, 0.4, 1.0, 1.0);
  set_up_sequencers(look_with_lines(0.01, 0.1, 1.0));
  // VixV2 draws its curves brighter than their frames.
  for (KV_ExtendedEnvelopeView* view : sequencer_View)
    if (view) view->set_color_curve(curve);
  set_up_mixers_and_type_menus(SEL(&KV_Vix_LumbrelController::indexed_menu_callback));

  // Starting on the first column makes shown_slot return 1, whatever selection the interface file
  // left.
  if (lfo_filter_selector_matrix) lfo_filter_selector_matrix->selectCellAtRow(0, 0);
  // The beats row names no control, so the panel's read and show pass over it, yet send still
  // writes its shadow in its place in this order.
  panel.set_up(lfo_filter_selector_matrix, {{kVixField_Frequency, filter_frequency_tf},
                                            {kVixField_Q, filter_q_tf},
                                            {kVixField_FilterType, nullptr, filter_type_menu},
                                            {kVixField_LfoBeats},
                                            {kVixField_LfoDepth, lfo_depth_tf},
                                            {kVixField_LfoPhase, lfo_phase_tf}});
  for (NSTextField* field : {lfo_rate_tf, lfo_depth_tf, lfo_phase_tf}) show_value(field, 0);
  set_up_popup(filter_type_menu, filter_type_menu_hidden, kFilterItems,
               SEL(&KV_Vix_LumbrelController::indexed_menu_callback), this);

  SEL slider(&KV_Vix_LumbrelController::slider_callback);
  set_up_master_text_sliders(slider, knob_on, knob_off);
  set_up_text_slider(go_deep_tsv, go_deep_tf, slider, 0.05, 0.01f, knob_on, knob_off);
  set_up_text_slider(lfo_rate_tsv, lfo_rate_tf, slider, 0.05, 0.1f, knob_on, knob_off);
  set_up_text_slider(lfo_phase_tsv, lfo_phase_tf, slider, 0.05, 0.125, knob_on, knob_off);
  set_up_text_slider(lfo_depth_tsv, lfo_depth_tf, slider, 0.05, 0.01f, knob_on, knob_off);
  set_up_text_slider(filter_frequency_tsv, filter_frequency_tf, slider, 50.0, 5.0, knob_on, knob_off);
  set_up_text_slider(filter_q_tsv, filter_q_tf, slider, 0.05, 0.01f, knob_on, knob_off);
}

void KV_Vix_LumbrelController::setAU(AudioUnit unit) {
  KV_SequencerController::setAU(unit);
  set_navigation_tab_order();
}

// Without a window (as at set-up, before the host shows the editor) there is
// no key-view loop to set.
void KV_Vix_LumbrelController::set_navigation_tab_order() {
  NSView* panel = wet_level_tf ? wet_level_tf->superview() : nullptr;
  NSWindow* window = panel ? panel->window() : nullptr;
  if (!window) return;
  // With automatic recalculation on, AppKit could rebuild the key-view loop and replace the links
  // made below.
  window->setAutorecalculatesKeyViewLoop(false);
  window->setInitialFirstResponder(output_level_tf);
  // Links each view to the one after it and stops before the last, so a list needs at least one
  // view. A null view is skipped as a source but still passed on as a target, which leaves its
  // predecessor with no next view.
  auto chain = [](std::initializer_list<NSView*> views) {
    for (auto view = views.begin(); view + 1 != views.end(); ++view)
      if (*view) (*view)->setNextKeyView(*(view + 1));
  };
  chain({output_level_tf, wet_level_tf, beats_per_minute_tf, sync_to_host_checkbox});
  chain({filter_frequency_tf, filter_q_tf, lfo_beats_tf});
  chain({lfo_rate_tf, lfo_phase_tf, lfo_depth_tf, lfo_filter_selector_matrix});
  window->makeFirstResponder(lfo_filter_selector_matrix);
}

void KV_Vix_LumbrelController::update_beats_per_minute(float bpm) {
  // The base class takes the new tempo first, because the rates are then derived from what the
  // tempo field holds.
  KV_SequencerController::update_beats_per_minute(bpm);
  set_lfo_rates_to_match();
}

void KV_Vix_LumbrelController::do_bpm_to_time(NSObject* sender) {
  KV_SequencerController::do_bpm_to_time(sender);
  set_lfo_rates_to_match();
}

void KV_Vix_LumbrelController::slider_callback(NSTextField* field) {
  if (!field || master_slider_callback(field)) return;
  // Filter X belongs to no slot and is written on its own. The rate field is tested by name
  // because hertz are not a parameter, so no panel row holds that field.
  if (field == go_deep_tf)
    go_deep_clicked(field);
  else if (field == lfo_rate_tf || panel.has_control(field))
    lfo_parameter_did_change(field);
}

void KV_Vix_LumbrelController::indexed_menu_callback(KV_IndexedPopUpView* popup) {
  if (sequence_type_menu_changed(popup)) return;
  if (panel.has_control(popup)) lfo_parameter_did_change(popup);
}

void KV_Vix_LumbrelController::go_deep_clicked(NSObject*) {
  if (go_deep_tf) set_au_parameter_to_value(kVixFilterXId, go_deep_tf->floatValue());
}

float KV_Vix_LumbrelController::tempo() const { return value_of(beats_per_minute_tf); }

// Beats from a rate are kept within the beats field's range: fewer than
// 1/300 show 1/300, more than 1000 (the LFO off) show "Off".
void KV_Vix_LumbrelController::show_beats_for_rate(float rate) {
  // Written as a negated comparison so that NaN is caught along with zero and negative rates; each
  // shows as a stopped LFO.
  if (!(rate * 60 > 0)) return show_beats(kVixLfoStoppedBeats);
  // At 120 beats per minute, 2 Hz gives 120 / (2 * 60) = 1 beat per cycle. At 1000 Hz the quotient
  // is 0.002, so the field shows the minimum of 1/300 instead.
  show_beats(std::fmax(tempo() / (rate * 60), kBeatsRow.min_value));
}

void KV_Vix_LumbrelController::show_beats(float beats) {
  if (!lfo_beats_tf) return;
  if (beats >= kVixLfoStoppedBeats)
    lfo_beats_tf->setStringValue(kOff);
  else
    lfo_beats_tf->setFloatValue(beats);
}

void KV_Vix_LumbrelController::lfo_parameter_did_change(NSObject* sender) {
  if (!sender) return;
  if (sender == lfo_beats_tf) {
    // The inverse of show_beats_for_rate: at 120 beats per minute, 0.5 beats make 30 per minute
    // and a rate of 120 / 30 = 4 Hz. The small constant keeps the divisor above zero when the
    // beats are zero or negative.
    float per_minute = lfo_beats_tf->floatValue() * 60;
    float rate = shows_off(lfo_beats_tf) ? 0.0f : tempo() / (per_minute > 0 ? per_minute : 0.00006f);
    // The rate field must be up to date before the slot is stored below, since the setter takes
    // the hertz from that field and treats a rate of 0 as off.
    show_value(lfo_rate_tf, rate);
  } else if (sender == lfo_rate_tf) {
    show_beats_for_rate(lfo_rate_tf->floatValue());
  }
  // A change of column just loads the chosen slot; storing at this point would give it the values
  // still on show from the previous one.
  if (panel.is_selector(sender))
    display_filter_lfo_data_for_filter(panel.shown_slot());
  else
    set_filter_lfo_parameter_for_filter(panel.shown_slot());
}

// Sent in the order frequency, Q, type, beats, depth, phase.
void KV_Vix_LumbrelController::set_filter_lfo_parameter_for_filter(int slot) {
  // The panel ignores a bad slot by itself, but lfo_rate and set_value are indexed without a
  // check, so slot 0, returned when no column is selected, has to stop here.
  if (slot < 1 || slot > kSequences) return;
  // The order is read, set_value, send. read fills the shadows that have controls, set_value adds
  // the beats, and send passes the finished slot to the effect.
  panel.read(slot);
  float& rate = lfo_rate[slot - 1];
  rate = value_of(lfo_rate_tf);
  // A beats field showing "Off" stands for the LFO off, whatever the rate.
  panel.set_value(slot, kVixField_LfoBeats,
                  rate > 0 && !shows_off(lfo_beats_tf) ? value_of(lfo_beats_tf) : kVixLfoStoppedBeats);
  panel.send(slot, *this);
}

void KV_Vix_LumbrelController::display_filter_lfo_data_for_filter(int slot) {
  // Guards the lfo_rate index below against slot 0, which means that no column is selected.
  if (slot < 1 || slot > kSequences) return;
  panel.show(slot);
  const float rate = lfo_rate[slot - 1];
  show_value(lfo_rate_tf, rate);
  // The rate decides, not the shadow: a slot whose beats shadow is still 0 has rate 0 and shows
  // "Off" rather than 0 beats.
  show_beats(rate > 0 ? panel.value(slot, kVixField_LfoBeats) : kVixLfoStoppedBeats);
}

// The beats stay as they are and the hertz follow the tempo. Beats that are
// not a positive finite number (a host may set any value) give rate 0, off,
// rather than an infinite or undefined rate.
void KV_Vix_LumbrelController::set_lfo_rates_to_match() {
  float bpm = tempo();
  for (int slot = 1; slot <= kSequences; ++slot) {
    const float beats = panel.value(slot, kVixField_LfoBeats);
    // The constant is 1/60, from beats per minute to beats per second: at 120, 0.5 beats per cycle
    // give 2 / 0.5 = 4 Hz. The negated comparison also turns NaN beats into rate 0.
    lfo_rate[slot - 1] =
        beats >= kVixLfoStoppedBeats || !(beats > 0) || !std::isfinite(beats) ? 0.0f : (bpm * 0.016666668f) / beats;
  }
  // One redraw is enough, as the other slots' hertz wait in lfo_rate until they are selected. It
  // reloads the shown slot's remaining fields from their shadows too, and sends nothing back to
  // the effect.
  display_filter_lfo_data_for_filter(panel.shown_slot());
}

// A new LFO Rate re-derives the hertz of every slot.
void KV_Vix_LumbrelController::effect_parameter_changed(AudioUnitParameterID id, float value) {
  if (id == kVixFilterXId) return show_value(go_deep_tf, value);
  // The order of the tests matters: the panel sees an ID once the sequencer has declined it, and
  // its false result ends the method before field_of is asked about an ID outside the slots.
  if (sequence_row_changed(id, value) || !panel.parameter_changed(id, value)) return;
  if (kVixSlots.field_of(id) == kVixField_LfoBeats) set_lfo_rates_to_match();
}

void KV_Vix_LumbrelController::register_class(NSClassRegistry& registry) {
  using C = KV_Vix_LumbrelController;
  // The shared outlets and this class's own go under the same class name, which has to be
  // identical in both calls for them to describe one class.
  register_shared_outlets<C>(registry, "KV_Vix_LumbrelController");
  NSClassRegistry::Builder<C>(registry.entry("KV_Vix_LumbrelController"))
      .outlet("lfo_filter_selector_matrix", &C::lfo_filter_selector_matrix)
      .outlet("lfo_rate_tf", &C::lfo_rate_tf)
      .outlet("lfo_beats_tf", &C::lfo_beats_tf)
      .outlet("lfo_rate_tsv", &C::lfo_rate_tsv)
      .outlet("lfo_phase_tf", &C::lfo_phase_tf)
      .outlet("lfo_phase_tsv", &C::lfo_phase_tsv)
      .outlet("lfo_depth_tf", &C::lfo_depth_tf)
      .outlet("lfo_depth_tsv", &C::lfo_depth_tsv)
      .outlet("filter_frequency_tf", &C::filter_frequency_tf)
      .outlet("filter_frequency_tsv", &C::filter_frequency_tsv)
      .outlet("filter_q_tf", &C::filter_q_tf)
      .outlet("filter_q_tsv", &C::filter_q_tsv)
      .outlet("filter_type_menu_hidden", &C::filter_type_menu_hidden)
      .outlet("filter_type_menu", &C::filter_type_menu)
      .outlet("go_deep_tf", &C::go_deep_tf)
      .outlet("go_deep_tsv", &C::go_deep_tsv)
      .action("lfo_parameter_did_change:", &C::lfo_parameter_did_change)
      .action("go_deep_clicked:", &C::go_deep_clicked);
}

}  // namespace KV_WIDGET_NAMESPACE
