// The base of every audio unit object: elements and parameters, the standard
// properties, property listeners, initialization state, the render entry and
// the class-info state.
#pragma once

#include <atomic>
#include <vector>

#include "AUInputElement.h"
#include "AUOutputElement.h"
#include "AUScopeElement.h"
#include "CAMutex.h"
#include "ComponentBase.h"
#include "HostCallbackTable.h"

class AUBase : public ComponentBase {
 public:
  static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;
  // The largest maximum frames per slice a host may set; keeps the buffers
  // sized at Initialize within reason.
  static constexpr UInt32 kMaxFramesPerSliceLimit = 65536;

  AUBase(AudioComponentInstance inInstance, UInt32 inNumInputElements, UInt32 inNumOutputElements,
         UInt32 inNumGroupElements = 0);
  ~AUBase() override;

  // The global element and the busses exist from construction on; the call
  // stays for subclasses written to the classic sequence and does nothing.
  void CreateElements() {}

  // --- Lifecycle ---------------------------------------------------------
  virtual OSStatus Initialize() { return noErr; }
  virtual void Cleanup() {}
  virtual OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement);
  bool IsInitialized() const { return mInitialized.load(std::memory_order_acquire); }
  // The host's Initialize: sizes the busses' buffers, then calls Initialize
  // (nothing when already initialized).
  OSStatus DoInitialize();
  // The host's Uninitialize: calls Cleanup when initialized.
  void DoCleanup();

  // --- Render ------------------------------------------------------------
  // The host's render call on output bus inBusNumber. Refuses an
  // uninitialized unit, more frames than the maximum and a buffer list that
  // does not match the output format; gives a NULL mData the bus's own
  // buffer; flushes denormals for the duration of the call.
  OSStatus DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp, UInt32 inBusNumber,
                    UInt32 inNumberFrames, AudioBufferList& ioData);
  // Renders output bus 0, whose buffer list is already set to the host's.
  virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                          UInt32 inNumberFrames);

  // --- Properties --------------------------------------------------------
  // The standard properties; everything else goes to the virtual forms.
  OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                   UInt32& outDataSize, Boolean& outWritable);
  // outData holds at least the size DispatchGetPropertyInfo reported.
  OSStatus DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               void* outData);
  OSStatus DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               const void* inData, UInt32 inDataSize);

  // Properties of the subclass; the base knows none (kAudioUnitErr_InvalidProperty).
  virtual OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                   UInt32& outDataSize, Boolean& outWritable);
  // outData holds the size that GetPropertyInfo reported.
  virtual OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               void* outData);
  virtual OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               const void* inData, UInt32 inDataSize);

  // Calls the property's listeners, on the calling thread.
  void PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement);
  OSStatus AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc, void* inProcUserData);
  OSStatus RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc, void* inProcUserData);

  // --- Parameters --------------------------------------------------------
  // The host's parameter calls.
  virtual OSStatus GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                AudioUnitParameterValue& outValue);
  virtual OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames);
  // Global scope, element 0; any thread.
  AudioUnitParameterValue GetParameter(AudioUnitParameterID inID) const;
  OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitParameterValue inValue);

  // info arrives zero-filled. The base knows no parameter.
  virtual OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                    AudioUnitParameterInfo& outParameterInfo);
  // outStrings NULL asks only whether strings exist; the caller releases the
  // array. The base has none (kAudioUnitErr_InvalidProperty).
  virtual OSStatus GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                            CFArrayRef* outStrings);

  virtual Float64 GetLatency() { return 0.0; }
  virtual Float64 GetTailTime() { return 0.0; }
  virtual bool SupportsTail() { return false; }
  // The channel configurations (0: any configuration with equal input and
  // output counts); a count of -1 in an entry matches any count.
  virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);

  // --- State -------------------------------------------------------------
  // A new mutable dictionary, which the caller releases: "type", "subtype",
  // "manufacturer" (the component description, as 32-bit numbers),
  // "version" (Version()), "name" (the component's name) and "data", the
  // parameter values as big-endian 32-bit words, one block per element that
  // has parameters: scope, element, count, then count pairs of parameter ID
  // and the bit pattern of the value's 32-bit float.
  virtual OSStatus SaveState(CFPropertyListRef* outData);
  // Restores the parameter values of a dictionary SaveState made for this
  // component (values of unknown elements or IDs are skipped). Anything else
  // (not a dictionary, another component's, "data" missing, truncated or
  // holding a non-finite value) is refused with
  // kAudioUnitErr_InvalidPropertyValue and changes nothing.
  virtual OSStatus RestoreState(CFPropertyListRef inData);

  // --- Elements ----------------------------------------------------------
  AUElement* Globals() const { return mGlobalScope.GetElement(0); }
  // nullptr for an unknown scope or element.
  AUScope* GetScopeIfValid(AudioUnitScope inScope);
  AUElement* GetElement(AudioUnitScope inScope, AudioUnitElement inElement);
  AUIOElement* GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement);
  AUInputElement* GetInput(AudioUnitElement inElement) const {
    return static_cast<AUInputElement*>(mInputScope.GetElement(inElement));
  }
  AUOutputElement* GetOutput(AudioUnitElement inElement) const {
    return static_cast<AUOutputElement*>(mOutputScope.GetElement(inElement));
  }
  UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }

  // --- Host callbacks ----------------------------------------------------
  // Render thread: the host's beat and tempo; kAudioUnitErr_CannotDoInCurrentContext
  // when the host gave no callback.
  OSStatus CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo);

  // The plug-in interface's method lookup (see ComponentBase.h).
  static AudioComponentMethod Lookup(SInt16 inSelector);

 private:
  struct PropertyListener {
    AudioUnitPropertyID mPropertyID;
    AudioUnitPropertyListenerProc mProc;
    void* mUserData;
  };

  OSStatus SetStreamFormatProperty(AudioUnitScope inScope, AudioUnitElement inElement, const void* inData,
                                   UInt32 inDataSize);
  OSStatus SetSampleRateProperty(AudioUnitScope inScope, AudioUnitElement inElement, const void* inData,
                                 UInt32 inDataSize);
  OSStatus SetMaxFramesProperty(const void* inData, UInt32 inDataSize);

  AUScope mGlobalScope;
  AUScope mInputScope;
  AUScope mOutputScope;
  AUScope mGroupScope;
  std::atomic<bool> mInitialized{false};
  UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
  HostCallbackTable mHostCallbacks;
  CAMutex mPropertyListenerMutex{"property listeners"};
  std::vector<PropertyListener> mPropertyListeners;
};
