#pragma once
// The controller operations every editor shares around its eight envelopes,
// written once for both record layouts (Record is the 6020-byte
// _KV_Dorn_Bezier_Sequence or the 4420-byte _KV_Vix_Bezier_Sequence): sending
// each edit as sequence property 80100 + N, receiving the effect's records
// with echo suppression, and the envelopes' beat pop-ups and sliders.
//
// Echo suppression: every sent record carries the cached change counter
// (needs_update) raised by one; the effect keeps it, and the property event
// that every successful set produces brings it back to this editor, which
// drops a record whose counter equals its cached one. Records the effect
// made itself carry -2 or -1, which no cached counter (0 and up after the
// set-up) equals, so they are always shown.
#include "KV_EditorController.h"
#include "KV_ExtendedEnvelopeView.h"
#include "KV_IndexedPopUpView.h"
#include "KV_SliderView.h"
#include "KV_TextSliderView.h"
#include "level_cubic.h"
#include "widget_kit.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSColor.h>
#include <AudioUnit/AudioUnit.h>
#include <array>
#include <cmath>
#include <sequence_properties.h>
#include <sequence_record.h>
#include <string>
#include <type_traits>

namespace KV_WIDGET_NAMESPACE {

// The colours of the envelopes and their pop-ups and sliders.
struct SequencerLook {
  std::shared_ptr<NSColor> line;       // curves, borders, pop-up and slider lines
  std::shared_ptr<NSColor> indicator;  // the sliders' filled part
  std::shared_ptr<NSColor> points;     // end points
  std::shared_ptr<NSColor> control_points;
};

template <class Record>
class KV_SequencerController : public KV_EditorController {
 public:
  static constexpr int kSequences = kSequenceCount;
  static_assert(std::is_trivially_copyable_v<Record>);

  // Update callback of the eight envelopes: exports envelope N into cached
  // record N and writes it to property 80100 + N.
  void sequencer_view_callback(KV_ExtendedEnvelopeView* view);
  void sequencer_slider_callback(KV_SliderView* slider);
  void sequencer_menu_callback(KV_IndexedPopUpView* popup);
  void sequencer_sync_views_callback(KV_ExtendedEnvelopeView* view);
  // Callback of the eight mix sliders: mix slider N writes Sequence N Mix Level.
  void mixer_slider_callback(KV_SliderView* slider);

  // Sequence N's widgets at N - 1.
  std::array<KV_ExtendedEnvelopeView*, kSequences> sequencer_View{};
  std::array<KV_IndexedPopUpView*, kSequences> sequencer_View_beat_popup{};
  std::array<KV_SliderView*, kSequences> sequencer_View_beat_slider{};
  std::array<KV_SliderView*, kSequences> sequencer_View_amplitude_slider{};
  std::array<NSPopUpButton*, kSequences> hidden_beat_menu{};
  std::array<KV_IndexedPopUpView*, kSequences> sequencer_type_menu{};
  std::array<NSPopUpButton*, kSequences> hidden_menu{};
  std::array<KV_SliderView*, kSequences> mix_slider{};

  // Registers the outlets and actions that every editor's controller has
  // under the interface-file names ("sequencer_View_1", "do_bpm_to_time:", ...).
  template <class T>
  static void register_shared_outlets(NSClassRegistry& registry, const std::string& class_name);

 protected:
  void sequence_updated_from_au(AudioUnitPropertyID id) override;

  // The set-up of the envelopes, their pop-ups and sliders, ending with every
  // cached record exported once (each counter then 0); nothing is sent.
  void set_up_sequencers(const SequencerLook& look);
  // Binds a text slider to its field with the controller's handler
  // `callback` and the knob images.
  void set_up_text_slider(KV_TextSliderView* slider, NSTextField* field, SEL callback, double scale, double wheel_step,
                          const std::shared_ptr<NSImage>& on, const std::shared_ptr<NSImage>& off);
  // The tempo, output level and wet level text sliders, bound as above.
  void set_up_master_text_sliders(SEL callback, const std::shared_ptr<NSImage>& on,
                                  const std::shared_ptr<NSImage>& off);
  // The look with lines in the colour given, the sliders' filled part in it at
  // half opacity, and the points in the bundle's red and gold bar images.
  SequencerLook look_with_lines(double red, double green, double blue) const;

  AudioUnitParameterID sequence_type_parameter(int n) const { return parameter_layout().sequence_type_id + n - 1; }
  AudioUnitParameterID mix_level_parameter(int n) const { return parameter_layout().sequence_mix_level_id + n - 1; }
  // The mix sliders' callback, and the type menus' items ("1 Off", "1 Level",
  // "1 Curve" for sequence 1) with the editor's pop-up handler as callback.
  void set_up_mixers_and_type_menus(SEL type_menu_callback);
  // Sequence type menu N writes its index to Sequence N Type; false for any
  // other pop-up.
  bool sequence_type_menu_changed(KV_IndexedPopUpView* popup);
  // Parameter events of the sequence type and mix rows; false for other IDs.
  bool sequence_row_changed(AudioUnitParameterID id, float value);

  template <class W>
  static int sequence_of(const std::array<W*, kSequences>& outlets, const NSObject* sender) {
    for (int n = 0; n < kSequences; ++n)
      if (sender && outlets[n] == sender) return n + 1;
    return 0;
  }

 private:
  void export_into_cache(int n);

  std::array<Record, kSequences> sequence{};
};

namespace sequencer_controller_detail {

// Index k of a beat pop-up means 2^k snap steps per four beats.
inline const char* const kBeatItems[] = {"Whole", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"};
constexpr int kDefaultBeatItem = 3;  // "1/8"
constexpr float kMinimumDivision = 0.25f, kMaximumDivision = 16.0f;

inline NSUInteger beat_item_for_division(float division) {
  return static_cast<NSUInteger>(lrintf(log2f(4.0f * division)));
}

// Outlets "<prefix>1<suffix>" .. "<prefix>N<suffix>" of class T, one per
// entry of an array member of T or of a base class C.
template <class T, class C, class V, size_t N>
void add_outlets(NSClassRegistry& registry, const std::string& class_name, const std::string& prefix,
                 const std::string& suffix, std::array<V*, N> C::*member) {
  NSClassRegistry::Entry& entry = registry.entry(class_name);
  for (size_t i = 0; i < N; ++i)
    entry.outlets[prefix + std::to_string(i + 1) + suffix] = {
        [](const NSObject* v) { return !v || dynamic_cast<const V*>(v); },
        [member, i](NSObject& self, NSObject* v) {
          (static_cast<C&>(static_cast<T&>(self)).*member)[i] = dynamic_cast<V*>(v);
        }};
}

}  // namespace sequencer_controller_detail

template <class Record>
void KV_SequencerController<Record>::export_into_cache(int n) {
  Record& record = sequence[n - 1];
  sequencer_View[n - 1]->export_sequence_data(&record);
  if constexpr (std::is_same_v<Record, _KV_Dorn_Bezier_Sequence>) export_level_cubic(record);
}

template <class Record>
void KV_SequencerController<Record>::sequencer_view_callback(KV_ExtendedEnvelopeView* view) {
  int n = sequence_of(sequencer_View, view);
  if (n == 0) return;
  export_into_cache(n);
  if (mAU)
    AudioUnitSetProperty(mAU, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, &sequence[n - 1], sizeof(Record));
}

// A reply of any size but the record's is a failed read: the effect's answer
// is not trusted to fill the record.
template <class Record>
void KV_SequencerController<Record>::sequence_updated_from_au(AudioUnitPropertyID id) {
  namespace d = sequencer_controller_detail;
  if (!mAU || !is_sequence_property(id)) return;
  Record local;
  UInt32 size = sizeof local;
  if (AudioUnitGetProperty(mAU, id, kAudioUnitScope_Global, 0, &local, &size) != noErr || size != sizeof local) return;
  float& division = local.segment_beat_division;
  if (!(division >= d::kMinimumDivision && division <= d::kMaximumDivision)) division = 1.0f;  // NaN too
  int n = static_cast<int>(id - kSequenceProperty_1) + 1;
  if (local.needs_update == sequence[n - 1].needs_update) return;  // this editor's own write
  KV_ExtendedEnvelopeView* view = sequencer_View[n - 1];
  if (!view || !view->set_from_sequence_data(&local)) return;
  if (KV_IndexedPopUpView* popup = sequencer_View_beat_popup[n - 1])
    popup->select_index(d::beat_item_for_division(division));
}

template <class Record>
void KV_SequencerController<Record>::sequencer_slider_callback(KV_SliderView* slider) {
  if (int n = sequence_of(sequencer_View_beat_slider, slider); n && sequencer_View[n - 1])
    sequencer_View[n - 1]->set_beats(static_cast<double>(slider->floatValue()));
  else if (int m = sequence_of(sequencer_View_amplitude_slider, slider); m && sequencer_View[m - 1])
    sequencer_View[m - 1]->set_amplitude_scale(slider->floatValue());
}

template <class Record>
void KV_SequencerController<Record>::sequencer_menu_callback(KV_IndexedPopUpView* popup) {
  int n = sequence_of(sequencer_View_beat_popup, popup);
  if (n == 0 || !sequencer_View[n - 1] || popup->indexOfSelectedItem() < 0) return;
  sequencer_View[n - 1]->set_beat_snap_division(ldexpf(1.0f, static_cast<int>(popup->indexOfSelectedItem())));
}

template <class Record>
void KV_SequencerController<Record>::sequencer_sync_views_callback(KV_ExtendedEnvelopeView* view) {
  int n = sequence_of(sequencer_View, view);
  if (n == 0 || !sequencer_View_beat_popup[n - 1]) return;
  sequencer_View_beat_popup[n - 1]->select_index(
      sequencer_controller_detail::beat_item_for_division(view->export_beat_snap_division()));
}

template <class Record>
void KV_SequencerController<Record>::set_up_sequencers(const SequencerLook& look) {
  namespace d = sequencer_controller_detail;
  using Self = KV_SequencerController<Record>;
  for (KV_SliderView* slider : sequencer_View_beat_slider)
    if (slider) slider->set_log_scale(true);
  for (int i = 0; i < kSequences; ++i) {
    if (auto* amplitude = sequencer_View_amplitude_slider[i]) amplitude->set_minimum_maximum(0.5f, 2.0f);
    if (auto* beats = sequencer_View_beat_slider[i]) beats->set_minimum_maximum(0.01f, 100.0f);
  }
  for (int i = 0; i < kSequences; ++i) {
    if (auto* amplitude = sequencer_View_amplitude_slider[i]) amplitude->setFloatValue(1.0f);
    if (auto* beats = sequencer_View_beat_slider[i]) beats->setFloatValue(8.0f);
  }
  for (KV_ExtendedEnvelopeView* view : sequencer_View) {
    if (!view) continue;
    view->set_beats(8.0);
    view->set_amplitude_scale(1.0f);
    view->set_callback(SEL(&Self::sequencer_view_callback), this);
    view->set_ui_sync_callback(SEL(&Self::sequencer_sync_views_callback), this);
    view->set_color_curve(look.line);
    view->set_body_line_color(look.line);
    view->set_color_points(look.points, look.control_points);
  }
  for (auto* sliders : {&sequencer_View_beat_slider, &sequencer_View_amplitude_slider})
    for (KV_SliderView* slider : *sliders)
      if (slider) slider->set_callback(SEL(&Self::sequencer_slider_callback), this);
  for (int i = 0; i < kSequences; ++i) {
    KV_IndexedPopUpView* popup = sequencer_View_beat_popup[i];
    if (!popup) continue;
    popup->set_callback(SEL(&Self::sequencer_menu_callback), this);
    popup->set_menu_button(hidden_beat_menu[i]);
    popup->remove_all_items();
    for (const char* item : d::kBeatItems) popup->append_item(item);
    popup->set_colors_for_line(look.line);
    popup->select_index(d::kDefaultBeatItem);
  }
  // Snap division 2.0: the default curve's end points at beats 0, 2 and 4.
  // Each envelope calls back here; with no effect attached nothing is sent.
  for (KV_ExtendedEnvelopeView* view : sequencer_View)
    if (view) view->set_beat_snap_division(8.0f);
  for (auto* sliders : {&sequencer_View_beat_slider, &sequencer_View_amplitude_slider})
    for (KV_SliderView* slider : *sliders) {
      if (!slider) continue;
      slider->set_horizontal(true);
      slider->set_colors_for_line(look.line, look.indicator);
    }
  for (int n = 1; n <= kSequences; ++n) {
    sequence[n - 1].number_of_segments = 2;
    sequence[n - 1].needs_update = -1;
    if (sequencer_View[n - 1]) export_into_cache(n);
  }
}

template <class Record>
void KV_SequencerController<Record>::mixer_slider_callback(KV_SliderView* slider) {
  if (int n = sequence_of(mix_slider, slider)) set_au_parameter_to_value(mix_level_parameter(n), slider->floatValue());
}

template <class Record>
void KV_SequencerController<Record>::set_up_mixers_and_type_menus(SEL type_menu_callback) {
  using Self = KV_SequencerController<Record>;
  for (KV_SliderView* slider : mix_slider)
    if (slider) slider->set_callback(SEL(&Self::mixer_slider_callback), this);
  for (int n = 1; n <= kSequences; ++n) {
    KV_IndexedPopUpView* menu = sequencer_type_menu[n - 1];
    if (!menu) continue;
    menu->set_menu_button(hidden_menu[n - 1]);
    menu->remove_all_items();
    for (const char* type : {" Off", " Level", " Curve"}) menu->append_item(std::to_string(n) + type);
    menu->set_callback(type_menu_callback, this);
  }
}

template <class Record>
bool KV_SequencerController<Record>::sequence_type_menu_changed(KV_IndexedPopUpView* popup) {
  int n = sequence_of(sequencer_type_menu, popup);
  if (n == 0) return false;
  set_au_parameter_to_value(sequence_type_parameter(n), static_cast<float>(popup->indexOfSelectedItem()));
  return true;
}

template <class Record>
bool KV_SequencerController<Record>::sequence_row_changed(AudioUnitParameterID id, float value) {
  if (id >= sequence_type_parameter(1) && id <= sequence_type_parameter(kSequences)) {
    long index = lrintf(value);
    if (KV_IndexedPopUpView* menu = sequencer_type_menu[id - sequence_type_parameter(1)]; menu && index >= 0)
      menu->select_index(static_cast<NSUInteger>(index));
    return true;
  }
  if (id >= mix_level_parameter(1) && id <= mix_level_parameter(kSequences)) {
    if (KV_SliderView* slider = mix_slider[id - mix_level_parameter(1)]) slider->setFloatValue(value);
    return true;
  }
  return false;
}

template <class Record>
void KV_SequencerController<Record>::set_up_text_slider(KV_TextSliderView* slider, NSTextField* field, SEL callback,
                                                        double scale, double wheel_step,
                                                        const std::shared_ptr<NSImage>& on,
                                                        const std::shared_ptr<NSImage>& off) {
  if (!slider) return;
  slider->set_field_to_control(field);
  slider->set_callback(std::move(callback), this);
  slider->set_images(on, off);
  slider->set_scale_factor(scale);
  slider->set_scroll_wheel(wheel_step);
}

template <class Record>
void KV_SequencerController<Record>::set_up_master_text_sliders(SEL callback, const std::shared_ptr<NSImage>& on,
                                                                const std::shared_ptr<NSImage>& off) {
  set_up_text_slider(beats_per_minute_tsv, beats_per_minute_tf, callback, 5.0, 0.5, on, off);
  set_up_text_slider(output_level_tsv, output_level_tf, callback, 0.05, 0.05, on, off);
  set_up_text_slider(wet_level_tsv, wet_level_tf, callback, 0.05, 0.05, on, off);
}

template <class Record>
SequencerLook KV_SequencerController<Record>::look_with_lines(double red, double green, double blue) const {
  return {NSColor::colorWithDeviceRed(red, green, blue, 1.0), NSColor::colorWithDeviceRed(red, green, blue, 0.5),
          NSColor::colorWithPatternImage(bundle_image(*this, "red-bar")),
          NSColor::colorWithPatternImage(bundle_image(*this, "gold-bar"))};
}

template <class Record>
template <class T>
void KV_SequencerController<Record>::register_shared_outlets(NSClassRegistry& registry, const std::string& class_name) {
  namespace d = sequencer_controller_detail;
  registry.add<T>(class_name)
      .outlet("output_level_tf", &KV_EditorController::output_level_tf)
      .outlet("output_level_tsv", &KV_EditorController::output_level_tsv)
      .outlet("wet_level_tf", &KV_EditorController::wet_level_tf)
      .outlet("wet_level_tsv", &KV_EditorController::wet_level_tsv)
      .outlet("beats_per_minute_tf", &KV_EditorController::beats_per_minute_tf)
      .outlet("beats_per_minute_tsv", &KV_EditorController::beats_per_minute_tsv)
      .outlet("sync_to_host_checkbox", &KV_EditorController::sync_to_host_checkbox)
      .outlet("split_stereo_checkbox", &KV_EditorController::split_stereo_checkbox)
      .action("output_level_did_change:", &KV_EditorController::output_level_did_change)
      .action("wet_level_did_change:", &KV_EditorController::wet_level_did_change)
      .action("do_bpm_to_time:", &KV_EditorController::do_bpm_to_time)
      .action("sync_to_host_clicked:", &KV_EditorController::sync_to_host_clicked)
      .action("split_stereo_clicked:", &KV_EditorController::split_stereo_clicked);
  using Self = KV_SequencerController<Record>;
  d::add_outlets<T>(registry, class_name, "sequencer_View_", "", &Self::sequencer_View);
  d::add_outlets<T>(registry, class_name, "sequencer_View_", "_beat_popup", &Self::sequencer_View_beat_popup);
  d::add_outlets<T>(registry, class_name, "sequencer_View_", "_beat_slider", &Self::sequencer_View_beat_slider);
  d::add_outlets<T>(registry, class_name, "sequencer_View_", "_amplitude_slider",
                    &Self::sequencer_View_amplitude_slider);
  d::add_outlets<T>(registry, class_name, "hidden_beat_menu_", "", &Self::hidden_beat_menu);
  d::add_outlets<T>(registry, class_name, "sequencer_type_menu_", "", &Self::sequencer_type_menu);
  d::add_outlets<T>(registry, class_name, "hidden_menu_", "", &Self::hidden_menu);
  d::add_outlets<T>(registry, class_name, "mix_slider_", "", &Self::mix_slider);
}

}  // namespace KV_WIDGET_NAMESPACE
