// The methods behind the plug-in interface: each finds the unit object of
// its plug-in instance and keeps exceptions inside the component.
#include <type_traits>

#include "AUBase.h"

namespace {

// self has to be the PlugInInstance itself, since the casts check nothing. The result is null
// while the instance holds no object, which withUnit and render answer with
// kAudioUnitErr_Uninitialized.
AUBase* unitOf(void* self) { return static_cast<AUBase*>(static_cast<ausdk::PlugInInstance*>(self)->mObject); }

// The common path of the calls below except render: find the unit, then run the body under
// ComponentBase::Guard, so that an exception from a subclass does not cross the C interface to the
// host.
template <class Body>
OSStatus withUnit(void* self, Body&& inBody) {
  AUBase* unit = unitOf(self);
  if (unit == nullptr) return kAudioUnitErr_Uninitialized;
  return ComponentBase::Guard([&] { return inBody(*unit); });
}

OSStatus initialize(void* self) {
  return withUnit(self, [](AUBase& unit) { return unit.DoInitialize(); });
}

OSStatus uninitialize(void* self) {
  return withUnit(self, [](AUBase& unit) {
    unit.DoCleanup();
    // DoCleanup returns nothing, so uninitializing reports success whether or not the unit was
    // initialized.
    return OSStatus(noErr);
  });
}

OSStatus getPropertyInfo(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                         UInt32* outDataSize, Boolean* outWritable) {
  return withUnit(self, [&](AUBase& unit) {
    // Local results let the host pass NULL for either output and leave both outputs unchanged on
    // failure.
    UInt32 size = 0;
    Boolean writable = false;
    const OSStatus status = unit.DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (status != noErr) return status;
    if (outDataSize != nullptr) *outDataSize = size;
    if (outWritable != nullptr) *outWritable = writable;
    // The cast gives both return statements the same type; a lambda with a deduced return type
    // would not compile with OSStatus in one and the type of the noErr constant in the other.
    return OSStatus(noErr);
  });
}

// The unit writes into a buffer of exactly the size its info reported; a
// smaller caller buffer is refused rather than overrun.
OSStatus getProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                     void* outData, UInt32* ioDataSize) {
  // The size is needed in both directions: it brings in the capacity of the host's buffer and
  // takes back the size of the value.
  if (ioDataSize == nullptr) return kAudio_ParamError;
  return withUnit(self, [&](AUBase& unit) {
    UInt32 size = 0;
    Boolean writable = false;
    // Comes before the read for two reasons: it yields the size to compare, and it validates the
    // scope and element that DispatchGetProperty then uses unchecked.
    OSStatus status = unit.DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (status != noErr) return status;
    // Without a buffer the call is a size query and succeeds without reading the property.
    if (outData == nullptr) {
      *ioDataSize = size;
      return OSStatus(noErr);
    }
    // For a Float64 property, a capacity of 4 is refused and one of 16 accepted, with 8 reported
    // back.
    if (*ioDataSize < size) return OSStatus(kAudio_ParamError);
    status = unit.DispatchGetProperty(inID, inScope, inElement, outData);
    if (status == noErr) *ioDataSize = size;
    return status;
  });
}

OSStatus setProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                     const void* inData, UInt32 inDataSize) {
  if (inData == nullptr) return kAudio_ParamError;
  return withUnit(self, [&](AUBase& unit) {
    const OSStatus status = unit.DispatchSetProperty(inID, inScope, inElement, inData, inDataSize);
    // Listeners hear of successful sets only, but also of those that stored the value already in
    // place, since the setters return noErr for them. They run before the host's call returns.
    if (status == noErr) unit.PropertyChanged(inID, inScope, inElement);
    return status;
  });
}

OSStatus getParameter(void* self, AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                      AudioUnitParameterValue* outValue) {
  if (outValue == nullptr) return kAudio_ParamError;
  return withUnit(self, [&](AUBase& unit) { return unit.GetParameter(inID, inScope, inElement, *outValue); });
}

OSStatus setParameter(void* self, AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                      AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames) {
  // The argument list picks the virtual overload with scope, element and buffer offset, not the
  // short one for global parameters.
  return withUnit(
      self, [&](AUBase& unit) { return unit.SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames); });
}

OSStatus reset(void* self, AudioUnitScope inScope, AudioUnitElement inElement) {
  return withUnit(self, [&](AUBase& unit) { return unit.Reset(inScope, inElement); });
}

OSStatus addPropertyListener(void* self, AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                             void* inProcUserData) {
  return withUnit(self, [&](AUBase& unit) { return unit.AddPropertyListener(inID, inProc, inProcUserData); });
}

OSStatus removePropertyListener(void* self, AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                void* inProcUserData) {
  return withUnit(self, [&](AUBase& unit) { return unit.RemovePropertyListener(inID, inProc, inProcUserData); });
}

// Checks the pointers itself because DoRender takes references, then passes the unit's status
// straight back.
OSStatus render(void* self, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
  if (inTimeStamp == nullptr || ioData == nullptr) return kAudio_ParamError;
  AUBase* unit = unitOf(self);
  if (unit == nullptr) return kAudioUnitErr_Uninitialized;
  // A host may pass NULL for the flags; DoRender then works on a local value that starts at 0.
  AudioUnitRenderActionFlags flags = ioActionFlags != nullptr ? *ioActionFlags : 0;
  const OSStatus status = unit->DoRender(flags, *inTimeStamp, inOutputBusNumber, inNumberFrames, *ioData);
  // The flags go back to the host even when DoRender failed.
  if (ioActionFlags != nullptr) *ioActionFlags = flags;
  return status;
}

// These checks compare each function with the host's type for it at build time. They are needed
// because the cast in method accepts any function pointer, so a wrong parameter list would
// otherwise show up only when the host calls it.
static_assert(std::is_same_v<decltype(&initialize), AudioUnitInitializeProc>);
static_assert(std::is_same_v<decltype(&uninitialize), AudioUnitUninitializeProc>);
static_assert(std::is_same_v<decltype(&getPropertyInfo), AudioUnitGetPropertyInfoProc>);
static_assert(std::is_same_v<decltype(&getProperty), AudioUnitGetPropertyProc>);
static_assert(std::is_same_v<decltype(&setProperty), AudioUnitSetPropertyProc>);
static_assert(std::is_same_v<decltype(&getParameter), AudioUnitGetParameterProc>);
static_assert(std::is_same_v<decltype(&setParameter), AudioUnitSetParameterProc>);
static_assert(std::is_same_v<decltype(&reset), AudioUnitResetProc>);
static_assert(std::is_same_v<decltype(&addPropertyListener), AudioUnitAddPropertyListenerProc>);
static_assert(std::is_same_v<decltype(&removePropertyListener), AudioUnitRemovePropertyListenerWithUserDataProc>);
static_assert(std::is_same_v<decltype(&render), AudioUnitRenderProc>);

// Erases the signature so that Lookup can return different functions as one type. The result must
// be cast back to its real type before it is called.
template <class Method>
AudioComponentMethod method(Method inMethod) {
  return reinterpret_cast<AudioComponentMethod>(inMethod);
}

}  // namespace

// Maps a selector to its function without needing a unit; the unit is found from self on each
// call. A new entry needs a function above, a signature check and a case here.
AudioComponentMethod AUBase::Lookup(SInt16 inSelector) {
  switch (inSelector) {
    case kAudioUnitInitializeSelect:
      return method(&initialize);
    case kAudioUnitUninitializeSelect:
      return method(&uninitialize);
    case kAudioUnitGetPropertyInfoSelect:
      return method(&getPropertyInfo);
    case kAudioUnitGetPropertySelect:
      return method(&getProperty);
    case kAudioUnitSetPropertySelect:
      return method(&setProperty);
    case kAudioUnitGetParameterSelect:
      return method(&getParameter);
    case kAudioUnitSetParameterSelect:
      return method(&setParameter);
    case kAudioUnitResetSelect:
      return method(&reset);
    case kAudioUnitAddPropertyListenerSelect:
      return method(&addPropertyListener);
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
      return method(&removePropertyListener);
    case kAudioUnitRenderSelect:
      return method(&render);
    // A null result tells the caller that the selector is not supported.
    default:
      return nullptr;
  }
}
