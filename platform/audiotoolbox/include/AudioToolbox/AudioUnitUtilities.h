// Parameter and property events: listeners that receive them on a run loop,
// coalesced to an interval, and the calls that post them.
#pragma once

#include <AudioUnit/AudioUnit.h>

typedef struct AudioUnitParameter {
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
} AudioUnitParameter;

typedef struct AudioUnitProperty {
  AudioUnit mAudioUnit;
  AudioUnitPropertyID mPropertyID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
} AudioUnitProperty;

typedef UInt32 AudioUnitEventType;
enum {
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
  kAudioUnitEvent_PropertyChange = 3
};

typedef struct AudioUnitEvent {
  AudioUnitEventType mEventType;
  union {
    AudioUnitParameter mParameter;  // the three parameter event types
    AudioUnitProperty mProperty;    // kAudioUnitEvent_PropertyChange
  } mArgument;
} AudioUnitEvent;

typedef struct AUListenerBase* AUParameterListenerRef;
typedef AUParameterListenerRef AUEventListenerRef;

// inObject is the object named when the event type was added; the value is
// the parameter's value at delivery (0 for property events).
typedef void (*AUEventListenerProc)(void* inCallbackRefCon, void* inObject, const AudioUnitEvent* inEvent,
                                    UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

AU_EXTERN_C_BEGIN

// Creates a listener whose callbacks run on inRunLoop in inRunLoopMode. Events
// for one address posted within inNotificationInterval seconds of each other
// reach the callback once, in the order of their first posting, at most one
// interval after that posting (at once when the interval is 0). The
// granularity is accepted for compatibility; delivery is per interval.
AU_API OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, CFRunLoopRef inRunLoop,
                                      CFStringRef inRunLoopMode, Float32 inNotificationInterval,
                                      Float32 inValueChangeGranularity, AUEventListenerRef* outListener);

// Subscribes the listener, for inObject, to one event address. A property
// address is watched through the unit's property listeners, so every
// successful set of the property and every change the unit announces reaches
// the listener.
AU_API OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                            const AudioUnitEvent* inEvent);
AU_API OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                               const AudioUnitEvent* inEvent);

// Posts an event to every listener subscribed to its address, except the
// subscriptions of inSendingListener (only those for inSendingObject when it
// is not NULL) and, without a sending listener, those for inSendingObject.
// Safe on the real-time render thread: it neither blocks nor allocates.
AU_API OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                                      const AudioUnitEvent* inEvent);

// Sets the parameter, then posts its value-change event as
// AUParameterListenerNotify does.
AU_API OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
AU_API OSStatus AUParameterListenerNotify(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                          const AudioUnitParameter* inParameter);

// Disposes of the listener; call it on the listener's run loop thread (also
// allowed from within its own callback).
AU_API OSStatus AUListenerDispose(AUParameterListenerRef inListener);

AU_EXTERN_C_END
