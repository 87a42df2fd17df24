#pragma once
// Pell's editor controller: the framework's sequencer and master controls,
// and Pell's own effect panel, which one set of controls serves for all
// eight slots. The column selected in the matrix picks the slot shown; the
// controller keeps a shadow copy of every slot's seven values, shows the
// chosen slot's copy when the column changes (sending nothing) and sends all
// seven parameters of the shown slot whenever a panel control changes.
#include "KV_SequencerController.h"

#include <AppKit/NSMatrix.h>
#include <sequence_record.h>

namespace KV_WIDGET_NAMESPACE {

class KV_Pell_LumbrelController : public KV_SequencerController<_KV_Pell_Bezier_Sequence> {
 public:
  static constexpr AudioUnitParameterID kLastParameter = 76;
  static constexpr int kSlotParameters = 7;  // type, rate, phase, depth, delay, quality, tone factor

  // One slot's values as the panel shows them.
  struct SlotShadow {
    float rate = 0;
    float phase = 0;
    float depth = 0;
    float delay = 0;
    float quality = 0;
    float harmonic_tone_factor = 0;
    int type = 0;  // "None/Tremolo" .. "Harmonic Generator"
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
  AudioUnitParameterID last_parameter_id() const override { return kLastParameter; }
  void effect_parameter_changed(AudioUnitParameterID id, float value) override;

 private:
  // The six number fields of the panel and the shadow values they show, in ID order.
  std::array<NSTextField*, 6> panel_fields() const;
  static std::array<float SlotShadow::*, 6> shadow_values();

  std::array<SlotShadow, kSequences> _effect{};
};

}  // namespace KV_WIDGET_NAMESPACE
