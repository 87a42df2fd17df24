/*
 * Links an editor to one audio unit by way of an event listener and runs the master controls.
 * setAU attaches the unit, registers for its parameters and sequence properties, then posts an
 * event for each parameter so that the controls fill in through the same path as later changes.
 * Incoming events pass from EventListenerDispatcher to _eventListener, which splits them by kind
 * and ID. Outgoing edits go through set_au_parameter_to_value, whose writes are not echoed, so a
 * handler must update dependent controls itself.
 */
#include "KV_EditorController.h"

#include "KV_TextSliderView.h"

#include <CoreFoundation/CFRunLoop.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSNumber.h>
#include <sequence_properties.h>

namespace KV_WIDGET_NAMESPACE {

namespace {

// The listener delivers at most every 50 ms per event, on the run loop that
// attached the effect.
constexpr Float32 kListenerInterval = 0.05f;

// AudioToolbox calls back a plain function, so the controller travels as the user data given to
// AUEventListenerCreate. It is a raw pointer: the listener must be disposed of before the
// controller goes away.
void EventListenerDispatcher(void* controller, void* object, const AudioUnitEvent* event, UInt64,
                             AudioUnitParameterValue value) {
  static_cast<KV_EditorController*>(controller)->_eventListener(object, event, value);
}

AudioUnitParameter global_parameter(AudioUnit unit, AudioUnitParameterID id) {
  return {unit, id, kAudioUnitScope_Global, 0};
}

AudioUnitEvent parameter_event(AudioUnit unit, AudioUnitParameterID id) {
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mArgument.mParameter = global_parameter(unit, id);
  return event;
}

AudioUnitEvent property_event(AudioUnit unit, AudioUnitPropertyID id) {
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_PropertyChange;
  event.mArgument.mProperty = {unit, id, kAudioUnitScope_Global, 0};
  return event;
}

// A checkbox that is not connected counts as off.
bool is_on(const NSButton* box) { return box && box->state() == NSOnState; }

}  // namespace

// Disposing of the listener here keeps it from calling a destroyed controller. _removeListeners is
// not virtual and calls no virtual method, so it can run this late in destruction.
KV_EditorController::~KV_EditorController() { _removeListeners(); }

// _removeListeners also clears mAU, so the new unit is stored after it. The listener has to exist
// before the refresh, because the posted events reach only listeners already registered for them.
// A null unit leaves the controller detached.
void KV_EditorController::setAU(AudioUnit unit) {
  if (mAU) _removeListeners();
  mAU = unit;
  if (!mAU) return;
  _addListeners();
  _synchronizeUIWithParameterValues();
}

void KV_EditorController::_addListeners() {
  if (!mAU) return;
  if (AUEventListenerCreate(&EventListenerDispatcher, this, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                            kListenerInterval, kListenerInterval, &mAUEventListener) != noErr) {
    // Without a listener the controls no longer follow the effect, but mAU stays set, so edits are
    // still written.
    mAUEventListener = nullptr;
    return;
  }
  // Parameter IDs run without gaps from 0 to count() - 1, and the loop depends on that.
  for (AudioUnitParameterID id = 0; id < parameter_layout().count(); ++id) {
    AudioUnitEvent event = parameter_event(mAU, id);
    AUEventListenerAddEventType(mAUEventListener, this, &event);
  }
  for (AudioUnitPropertyID id = kSequenceProperty_1; id <= kSequenceProperty_8; ++id) {
    AudioUnitEvent event = property_event(mAU, id);
    AUEventListenerAddEventType(mAUEventListener, this, &event);
  }
}

// Disposing of the listener drops all its registrations at once, so none is removed singly.
// Clearing both members makes a second call do nothing, as when the destructor follows setAU with
// null.
void KV_EditorController::_removeListeners() {
  if (mAUEventListener) AUListenerDispose(mAUEventListener);
  mAUEventListener = nullptr;
  mAU = nullptr;
}

// The controls follow the posted events once the run loop delivers them; the
// sequences are shown at once.
void KV_EditorController::_synchronizeUIWithParameterValues() {
  for (AudioUnitParameterID id = 0; id < parameter_layout().count(); ++id) {
    AudioUnitEvent event = parameter_event(mAU, id);
    // With no listener named as sender, none is left out: this controller gets the event too, as
    // does any other listener on the same parameter.
    AUEventListenerNotify(nullptr, nullptr, &event);
  }
  for (AudioUnitPropertyID id = kSequenceProperty_1; id <= kSequenceProperty_8; ++id) sequence_updated_from_au(id);
}

void KV_EditorController::_eventListener(void*, const AudioUnitEvent* event, AudioUnitParameterValue value) {
  if (!event) return;
  switch (event->mEventType) {
    case kAudioUnitEvent_PropertyChange:
      sequence_updated_from_au(event->mArgument.mProperty.mPropertyID);
      return;
    case kAudioUnitEvent_ParameterValueChange: {
      AudioUnitParameterID id = event->mArgument.mParameter.mParameterID;
      // The master controls own the IDs below kFirst and the editor's own panel those from there
      // up: ID 4 is a master parameter, ID 5 the first of the effect's. An ID at or past count()
      // is dropped.
      if (id < KV_Slot_Parameters::kFirst)
        master_parameter_changed(id, value);
      else if (id < parameter_layout().count())
        effect_parameter_changed(id, value);
      return;
    }
    default:
      NSLog("Error: Got an update for an unknown parameter.");
  }
}

void KV_EditorController::master_parameter_changed(AudioUnitParameterID id, float value) {
  switch (id) {
    case kParam_OutputLevel:
      if (output_level_tf) output_level_tf->setFloatValue(value);
      break;
    case kParam_WetDryMix:
      // Going through NSNumber gives the shortest text, so 50 is shown as "50" with no trailing
      // decimals.
      if (wet_level_tf) wet_level_tf->setStringValue(NSNumber::numberWithFloat(value)->stringValue());
      break;
    case kParam_SyncWithHost:
      if (sync_to_host_checkbox) sync_to_host_checkbox->setState(value > 0 ? NSOnState : NSOffState);
      // The tempo field can be edited only while host sync is off; do_bpm_to_time and
      // master_slider_callback rely on the same rule.
      if (beats_per_minute_tf) beats_per_minute_tf->setEnabled(!(value > 0));
      break;
    case kParam_Tempo:
      update_beats_per_minute(value);
      break;
    case kParam_StereoSplit:
      if (split_stereo_checkbox) split_stereo_checkbox->setState(value > 0 ? NSOnState : NSOffState);
      break;
  }
}

void KV_EditorController::set_au_parameter_to_value(AudioUnitParameterID id, float value) {
  if (!mAU) return;
  AudioUnitParameter parameter = global_parameter(mAU, id);
  // The listener and object pair is the one registered in _addListeners, which is how
  // AUParameterSet knows whom not to notify.
  AUParameterSet(mAUEventListener, this, &parameter, value, 0);
}

void KV_EditorController::output_level_did_change(NSControl* sender) {
  if (sender) set_au_parameter_to_value(kParam_OutputLevel, sender->floatValue());
}

void KV_EditorController::wet_level_did_change(NSControl* sender) {
  if (sender) set_au_parameter_to_value(kParam_WetDryMix, sender->floatValue());
}

void KV_EditorController::update_beats_per_minute(float bpm) {
  if (beats_per_minute_tf) beats_per_minute_tf->setFloatValue(bpm);
}

// While the host's tempo rules, the field is disabled and writes nothing.
void KV_EditorController::do_bpm_to_time(NSObject* sender) {
  if (!beats_per_minute_tf || sender != beats_per_minute_tf || is_on(sync_to_host_checkbox)) return;
  set_au_parameter_to_value(kParam_Tempo, beats_per_minute_tf->floatValue());
}

void KV_EditorController::sync_to_host_clicked(NSObject*) {
  bool on = is_on(sync_to_host_checkbox);
  set_au_parameter_to_value(kParam_SyncWithHost, on ? 1.0f : 0.0f);
  // The write above is not echoed to this controller, so the field is switched here as well as in
  // master_parameter_changed.
  if (beats_per_minute_tf) beats_per_minute_tf->setEnabled(!on);
}

void KV_EditorController::split_stereo_clicked(NSObject*) {
  set_au_parameter_to_value(kParam_StereoSplit, is_on(split_stereo_checkbox) ? 1.0f : 0.0f);
}

bool KV_EditorController::master_slider_callback(NSTextField* field) {
  if (!field) return false;
  if (field == output_level_tf) {
    output_level_did_change(field);
  } else if (field == wet_level_tf) {
    wet_level_did_change(field);
  } else if (field == beats_per_minute_tf) {
    // A disabled tempo field writes nothing but still counts as handled, so the caller does not go
    // on to look for it in its own panel.
    if (field->isEnabled()) do_bpm_to_time(field);
  } else {
    return false;
  }
  return true;
}

}  // namespace KV_WIDGET_NAMESPACE
