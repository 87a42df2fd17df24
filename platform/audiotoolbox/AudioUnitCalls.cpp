// Every host call looks its method up through the instance's plug-in
// interface and calls it with the interface as self.
#include "ComponentRegistry.h"

namespace {

// Proc must be the function type belonging to inSelector, because the cast from Lookup's result is
// unchecked; change the two together. The arguments are deduced from what the wrapper passes and
// forwarded in that order after the interface pointer, so their order must follow Proc's
// parameters.
template <class Proc, class... Args>
OSStatus call(AudioUnit inUnit, SInt16 inSelector, Args... inArgs) {
  if (inUnit == nullptr) return kAudio_ParamError;
  const auto proc = reinterpret_cast<Proc>(inUnit->plugIn->Lookup(inSelector));
  // A plug-in may leave a method out by returning null from Lookup; the host then gets an error
  // instead of a call through a null pointer.
  if (proc == nullptr) return kAudio_UnimplementedError;
  return proc(inUnit->plugIn, inArgs...);
}

}  // namespace

OSStatus AudioUnitInitialize(AudioUnit inUnit) {
  return call<AudioUnitInitializeProc>(inUnit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit) {
  return call<AudioUnitUninitializeProc>(inUnit, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
  return call<AudioUnitResetProc>(inUnit, kAudioUnitResetSelect, inScope, inElement);
}

// The buffer list and flags go through as pointers, so the plug-in works directly on the caller's
// storage.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                         UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
  return call<AudioUnitRenderProc>(inUnit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp, inOutputBusNumber,
                                   inNumberFrames, ioData);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable) {
  return call<AudioUnitGetPropertyInfoProc>(inUnit, kAudioUnitGetPropertyInfoSelect, inID, inScope, inElement,
                                            outDataSize, outWritable);
}

// The size travels by pointer here, letting the plug-in report back through it, whereas
// AudioUnitSetProperty passes it by value.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
  return call<AudioUnitGetPropertyProc>(inUnit, kAudioUnitGetPropertySelect, inID, inScope, inElement, outData,
                                        ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
  return call<AudioUnitSetPropertyProc>(inUnit, kAudioUnitSetPropertySelect, inID, inScope, inElement, inData,
                                        inDataSize);
}

// Event delivery calls this with the listener write lock held, so a plug-in's implementation must
// not add or remove event listeners from inside it.
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
  return call<AudioUnitGetParameterProc>(inUnit, kAudioUnitGetParameterSelect, inID, inScope, inElement, outValue);
}

// Posts no event itself. AUParameterSet calls this first and notifies listeners only if the result
// is noErr, so an error from the plug-in also suppresses the notification.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames) {
  return call<AudioUnitSetParameterProc>(inUnit, kAudioUnitSetParameterSelect, inID, inScope, inElement, inValue,
                                         inBufferOffsetInFrames);
}

// A failure here makes AUEventListenerAddEventType give up before it stores the subscription. That
// caller holds the listener write lock, but a plug-in may call inProc at once, since posting takes
// no lock.
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                      void* inProcUserData) {
  return call<AudioUnitAddPropertyListenerProc>(inUnit, kAudioUnitAddPropertyListenerSelect, inID, inProc,
                                                inProcUserData);
}

// The user data is needed to pick the right registration: event listeners all register the same
// callback and differ only in this pointer.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc, void* inProcUserData) {
  return call<AudioUnitRemovePropertyListenerWithUserDataProc>(
      inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}
