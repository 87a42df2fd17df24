#pragma once
// The part of an editor's controller that is the same in every editor and
// does not depend on the record size: the link to the effect (the event
// listener, the dispatch of its events, parameter writes that are not echoed
// back) and the master controls (output, wet/dry, tempo, host sync, stereo
// split). Parameter IDs 0..4 are the same in all three effects; each editor
// handles its own IDs from 5 up and its sequence properties.
#include "widget_kit_namespace.h"

#include <AppKit/NSButton.h>
#include <AppKit/NSTextField.h>
#include <AudioToolbox/AudioUnitUtilities.h>
#include <Foundation/NSObject.h>
#include <parameter_layout.h>

namespace KV_WIDGET_NAMESPACE {

class KV_TextSliderView;

class KV_EditorController : public NSObject {
 public:
  ~KV_EditorController() override;

  // Detaches from the effect attached before, then attaches the unit (nil:
  // none): the listener, then one refresh of every control. VixV2's editor
  // also sets its tab order here.
  virtual void setAU(AudioUnit unit);
  AudioUnit audio_unit() const { return mAU; }
  // The editor view was put in a window (VixV2's editor sets its tab order).
  virtual void view_did_move_to_window() {}
  AUEventListenerRef event_listener() const { return mAUEventListener; }

  // The one way a control writes a parameter: through the controller's own
  // listener as sender, so the write reaches every other listener but not
  // this one.
  void set_au_parameter_to_value(AudioUnitParameterID id, float value);

  // The listener's callback, on the run loop that attached the effect.
  void _eventListener(void* object, const AudioUnitEvent* event, AudioUnitParameterValue value);

  // Master controls: the actions of their fields and boxes.
  void output_level_did_change(NSControl* sender);
  void wet_level_did_change(NSControl* sender);
  // Shows a tempo; VixV2's editor also re-derives its LFO rates from it.
  virtual void update_beats_per_minute(float bpm);
  virtual void do_bpm_to_time(NSObject* sender);
  void sync_to_host_clicked(NSObject* sender);
  void split_stereo_clicked(NSObject* sender);

  NSTextField* output_level_tf = nullptr;
  KV_TextSliderView* output_level_tsv = nullptr;
  NSTextField* wet_level_tf = nullptr;
  KV_TextSliderView* wet_level_tsv = nullptr;
  NSTextField* beats_per_minute_tf = nullptr;
  KV_TextSliderView* beats_per_minute_tsv = nullptr;
  NSButton* sync_to_host_checkbox = nullptr;
  NSButton* split_stereo_checkbox = nullptr;

 protected:
  // The effect's parameters (its product's layout): the listener follows all of them.
  virtual const KV_Parameter_Layout& parameter_layout() const = 0;
  // A parameter event for an ID from 5 to the last.
  virtual void effect_parameter_changed(AudioUnitParameterID id, float value) = 0;
  // Reads sequence property `id` back from the effect and shows it.
  virtual void sequence_updated_from_au(AudioUnitPropertyID id) = 0;

  // The text sliders' handler for the master fields: the field's own write,
  // true when the field is one of the three.
  bool master_slider_callback(NSTextField* field);

  AudioUnit mAU = nullptr;
  AUEventListenerRef mAUEventListener = nullptr;

 private:
  void _addListeners();
  void _removeListeners();
  void _synchronizeUIWithParameterValues();
  void master_parameter_changed(AudioUnitParameterID id, float value);
};

}  // namespace KV_WIDGET_NAMESPACE
