#pragma once
// Dorn's editor controller: the shared sequencer and master controls of the
// framework, and Dorn's own effect panel, which one set of controls serves
// for all eight slots. The column selected in the matrix picks the slot
// shown; the controller keeps a shadow copy of every slot's six values,
// shows the chosen slot's copy when the column changes (sending nothing) and
// sends all six parameters of the shown slot whenever a panel control changes.
#include "KV_SequencerController.h"

#include <AppKit/NSMatrix.h>
#include <sequence_record.h>

namespace KV_WIDGET_NAMESPACE {

class KV_Dorn_LumbrelController : public KV_SequencerController<_KV_Dorn_Bezier_Sequence> {
 public:
  static constexpr AudioUnitParameterID kLastParameter = 68;
  static constexpr int kSlotParameters = 6;  // type, frequency, resonance, drive, stages, formant

  // One slot's values as the panel shows them.
  struct SlotShadow {
    int type = 0;  // "None/Tremolo" .. "Formant BP"
    float frequency = 0;
    float resonance = 0;
    float drive = 0;
    int stages = 0;   // "One" .. "Four"
    int formant = 0;  // "EE" .. "A"
  };

  void awakeFromNib() override;

  void slider_callback(NSTextField* field);
  void effect_parameter_did_change(NSObject* sender);
  void set_parameter_for_effect(int slot);
  void display_data_for_effect(int slot);
  void indexed_menu_callback(KV_IndexedPopUpView* popup);

  const SlotShadow& shadow(int slot) const { return _effect[slot - 1]; }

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
  AudioUnitParameterID last_parameter_id() const override { return kLastParameter; }
  void effect_parameter_changed(AudioUnitParameterID id, float value) override;

 private:
  void set_up_panel();

  std::array<SlotShadow, kSequences> _effect{};
};

}  // namespace KV_WIDGET_NAMESPACE
