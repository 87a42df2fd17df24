#pragma once
// VixV2's editor controller: the framework's sequencer and master controls,
// Filter X, and the filter and LFO panel that one set of fields serves for
// all eight slots (SlotPanel). An LFO's rate is kept in beats per cycle
// (1000: off) and shown in hertz at the current tempo too; the hertz of
// every slot are the controller's own, derived from the beats and the tempo.
#include "KV_SequencerController.h"
#include "slot_panel.h"

#include <AppKit/NSMatrix.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>
#include <sequence_record.h>
#include <vix_layout.h>

namespace KV_WIDGET_NAMESPACE {

class RuvidoBigTimeController;

class KV_Vix_LumbrelController : public KV_SequencerController<_KV_Vix_Bezier_Sequence> {
 public:
  void awakeFromNib() override;
  void setAU(AudioUnit unit) override;
  // The host hands the effect over before it puts the view in a window, so
  // the tab order is set again once there is one.
  void view_did_move_to_window() override { set_navigation_tab_order(); }
  void update_beats_per_minute(float bpm) override;
  // The tempo typed or dragged here comes back as no event (the write names
  // this editor as its sender), so the rates are re-derived here as well.
  void do_bpm_to_time(NSObject* sender) override;

  void set_navigation_tab_order();
  void slider_callback(NSTextField* field);
  void indexed_menu_callback(KV_IndexedPopUpView* popup);
  void go_deep_clicked(NSObject* sender);
  void lfo_parameter_did_change(NSObject* sender);
  void set_filter_lfo_parameter_for_filter(int slot);
  void display_filter_lfo_data_for_filter(int slot);
  void set_lfo_rates_to_match();

  // The visualiser's hooks: nothing in the editor opens it.
  void update_ruvido_to_parameters() {}
  void set_up_ruvido() {}
  void do_ruvido_on_off(NSObject*) {}
  void do_ruvido_full_screen(NSObject*) {}

  static void register_class(NSClassRegistry& registry);

  // The visualiser's fields, which nothing sets.
  std::shared_ptr<RuvidoBigTimeController> ruvido_control;
  std::shared_ptr<NSString> ruvido_composition_path;
  std::shared_ptr<NSDictionary> ruvido_parameters;
  NSButton* ruvido_on_off = nullptr;
  NSButton* ruvido_full_screen = nullptr;
  bool is_ruvido_on = NO;
  bool is_trippable = NO;

  NSMatrix* lfo_filter_selector_matrix = nullptr;
  NSTextField* lfo_rate_tf = nullptr;
  NSTextField* lfo_beats_tf = nullptr;
  KV_TextSliderView* lfo_rate_tsv = nullptr;
  NSTextField* lfo_phase_tf = nullptr;
  KV_TextSliderView* lfo_phase_tsv = nullptr;
  NSTextField* lfo_depth_tf = nullptr;
  KV_TextSliderView* lfo_depth_tsv = nullptr;
  NSTextField* filter_frequency_tf = nullptr;
  KV_TextSliderView* filter_frequency_tsv = nullptr;
  NSTextField* filter_q_tf = nullptr;
  KV_TextSliderView* filter_q_tsv = nullptr;
  NSPopUpButton* filter_type_menu_hidden = nullptr;
  KV_IndexedPopUpView* filter_type_menu = nullptr;
  NSTextField* go_deep_tf = nullptr;
  KV_TextSliderView* go_deep_tsv = nullptr;

 protected:
  const KV_Parameter_Layout& parameter_layout() const override { return kVixLayout; }
  void effect_parameter_changed(AudioUnitParameterID id, float value) override;

 private:
  float tempo() const;
  // The beats field shows the beats of a rate in hertz at the current tempo.
  void show_beats_for_rate(float rate);
  void show_beats(float beats);

  SlotPanel panel{kVixSlots};
  std::array<float, kSequences> lfo_rate{};  // each slot's LFO in hertz; 0 is off
};

}  // namespace KV_WIDGET_NAMESPACE
