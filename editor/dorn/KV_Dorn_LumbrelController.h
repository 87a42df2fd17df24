#pragma once
// Dorn's editor controller: the shared sequencer and master controls of the
// framework, and Dorn's own effect panel, which one set of controls serves
// for all eight slots (SlotPanel): type, frequency, resonance, drive, stages
// and formant of the slot whose column is selected in the matrix.
#include "KV_SequencerController.h"
#include "slot_panel.h"

#include <AppKit/NSMatrix.h>
#include <dorn_layout.h>
#include <sequence_record.h>

namespace KV_WIDGET_NAMESPACE {

class KV_Dorn_LumbrelController : public KV_SequencerController<_KV_Dorn_Bezier_Sequence> {
 public:
  void awakeFromNib() override;

  void slider_callback(NSTextField* field);
  void effect_parameter_did_change(NSObject* sender);
  void set_parameter_for_effect(int slot);
  void display_data_for_effect(int slot);
  void indexed_menu_callback(KV_IndexedPopUpView* popup);

  static void register_class(NSClassRegistry& registry);

  NSMatrix* _effect_selector_matrix = nullptr;
  NSTextField* _effect_frequency_tf = nullptr;
  KV_TextSliderView* _effect_frequency_tsv = nullptr;
  NSTextField* _effect_resonance_tf = nullptr;
  KV_TextSliderView* _effect_resonance_tsv = nullptr;
  NSTextField* _effect_drive_tf = nullptr;
  KV_TextSliderView* _effect_drive_tsv = nullptr;
  KV_IndexedPopUpView* _effect_stages_popup = nullptr;
  NSPopUpButton* _hidden_effect_stages_menu = nullptr;
  KV_IndexedPopUpView* _effect_formant_popup = nullptr;
  NSPopUpButton* _hidden_effect_formant_menu = nullptr;
  NSPopUpButton* _effect_type_menu_hidden = nullptr;
  KV_IndexedPopUpView* _effect_type_type_menu = nullptr;

 protected:
  const KV_Parameter_Layout& parameter_layout() const override { return kDornLayout; }
  void effect_parameter_changed(AudioUnitParameterID id, float value) override;

 private:
  void set_up_panel();

  SlotPanel panel{kDornSlots};
};

}  // namespace KV_WIDGET_NAMESPACE
