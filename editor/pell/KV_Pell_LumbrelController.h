#pragma once
// Pell's editor controller: the framework's sequencer and master controls,
// and Pell's own effect panel, which one set of controls serves for all
// eight slots (SlotPanel): type, rate, phase, depth, delay, quality and tone
// factor of the slot whose column is selected in the matrix.
#include "KV_SequencerController.h"
#include "slot_panel.h"

#include <AppKit/NSMatrix.h>
#include <pell_layout.h>
#include <sequence_record.h>

namespace KV_WIDGET_NAMESPACE {

class KV_Pell_LumbrelController : public KV_SequencerController<_KV_Pell_Bezier_Sequence> {
 public:
  void awakeFromNib() override;

  void slider_callback(NSTextField* field);
  void effect_parameter_did_change(NSObject* sender);
  void set_parameter_for_effect(int slot);
  void display_data_for_effect(int slot);
  void indexed_menu_callback(KV_IndexedPopUpView* popup);

  static void register_class(NSClassRegistry& registry);

  NSMatrix* _effect_selector_matrix = nullptr;
  NSTextField* _effect_rate_tf = nullptr;
  KV_TextSliderView* _effect_rate_tsv = nullptr;
  NSTextField* _effect_phase_tf = nullptr;
  KV_TextSliderView* _effect_phase_tsv = nullptr;
  NSTextField* _effect_depth_tf = nullptr;
  KV_TextSliderView* _effect_depth_tsv = nullptr;
  NSTextField* _effect_delay_tf = nullptr;
  KV_TextSliderView* _effect_delay_tsv = nullptr;
  NSTextField* _effect_quality_tf = nullptr;
  KV_TextSliderView* _effect_quality_tsv = nullptr;
  NSTextField* _effect_harmonic_tone_factor_tf = nullptr;
  KV_TextSliderView* _effect_harmonic_tone_factor_tsv = nullptr;
  NSPopUpButton* _effect_type_menu_hidden = nullptr;
  KV_IndexedPopUpView* _effect_type_type_menu = nullptr;

 protected:
  const KV_Parameter_Layout& parameter_layout() const override { return kPellLayout; }
  void effect_parameter_changed(AudioUnitParameterID id, float value) override;

 private:
  SlotPanel panel{kPellSlots};
};

}  // namespace KV_WIDGET_NAMESPACE
