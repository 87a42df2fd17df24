// The standard properties of every unit.
#include <cmath>
#include <cstring>

#include <AudioUnit/KVStreamFormat.h>

#include "AUBase.h"

namespace {

// Copies bytes instead of assigning through a cast pointer, because outData is an untyped pointer
// with no promise of alignment for T. T is deduced from the argument, so the argument's type
// decides how many bytes are written and has to agree with the size DispatchGetPropertyInfo
// reports.
template <class T>
void store(void* outData, const T& inValue) {
  std::memcpy(outData, &inValue, sizeof(T));
}

// Reads sizeof(T) bytes whatever size was sent, so callers compare inDataSize with that size
// first. Longer data is accepted and its tail ignored.
template <class T>
T load(const void* inData) {
  T value;
  std::memcpy(&value, inData, sizeof(T));
  return value;
}

// Format and sample rate belong to the busses, so the global and group scopes fail this test.
bool isBusScope(AudioUnitScope inScope) {
  return inScope == kAudioUnitScope_Input || inScope == kAudioUnitScope_Output;
}

bool validSampleRate(Float64 inRate) {
  return std::isfinite(inRate) && inRate >= kKVMinimumSampleRate && inRate <= kKVMaximumSampleRate;
}

// 32-bit float, one buffer per channel, mono or stereo.
bool supportedFormat(const CAStreamBasicDescription& inFormat) {
  // The rate is held to the same range as in SetSampleRateProperty, so a full format cannot bring
  // in a rate that the rate property would refuse.
  return inFormat.IsFloat32NonInterleaved() && inFormat.NumberChannels() >= 1 && inFormat.NumberChannels() <= 2 &&
         validSampleRate(inFormat.mSampleRate);
}

}  // namespace

// Checks scope and element and reports the size that DispatchGetProperty will write for the same
// arguments. A standard property added to the getter needs its checks here, since the getter does
// not repeat them. outWritable starts as false, so read-only cases leave it alone.
OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                         UInt32& outDataSize, Boolean& outWritable) {
  outWritable = false;
  const bool global = inScope == kAudioUnitScope_Global;
  switch (inID) {
    case kAudioUnitProperty_ClassInfo:
      if (!global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(CFPropertyListRef);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat:
      if (!isBusScope(inScope)) return kAudioUnitErr_InvalidScope;
      if (GetIOElement(inScope, inElement) == nullptr) return kAudioUnitErr_InvalidElement;
      // Both properties share the bus checks; only the size differs, as the rate is one field of
      // the format.
      outDataSize = inID == kAudioUnitProperty_SampleRate ? sizeof(Float64) : sizeof(AudioStreamBasicDescription);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_ParameterList: {
      if (GetScopeIfValid(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
      AUElement* element = GetElement(inScope, inElement);
      if (element == nullptr) return kAudioUnitErr_InvalidElement;
      // One ID per parameter: an element with 3 parameters reports 3 * 4 = 12 bytes, one without
      // parameters 0.
      outDataSize = sizeof(AudioUnitParameterID) * element->GetNumberOfParameters();
      return noErr;
    }
    // For this property and the value strings, inElement carries the parameter ID, not an element
    // index, so only the scope is checked. An ID that GetParameterInfo refuses still gets a size
    // here and fails later, in DispatchGetProperty.
    case kAudioUnitProperty_ParameterInfo:
      if (GetScopeIfValid(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(AudioUnitParameterInfo);
      return noErr;
    case kAudioUnitProperty_ParameterValueStrings: {
      if (GetScopeIfValid(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
      // Asks without receiving an array, so there is nothing to release here.
      const OSStatus status = GetParameterValueStrings(inScope, inElement, nullptr);
      if (status != noErr) return status;
      outDataSize = sizeof(CFArrayRef);
      return noErr;
    }
    case kAudioUnitProperty_ElementCount:
      if (GetScopeIfValid(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(UInt32);
      return noErr;
    case kAudioUnitProperty_Latency:
      if (!global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(Float64);
      return noErr;
    case kAudioUnitProperty_TailTime:
      if (!global) return kAudioUnitErr_InvalidScope;
      // A unit without a tail answers as if the property did not exist, rather than reporting a
      // tail of zero seconds.
      if (!SupportsTail()) return kAudioUnitErr_InvalidProperty;
      outDataSize = sizeof(Float64);
      return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
      if (!global) return kAudioUnitErr_InvalidScope;
      const AUChannelInfo* infos = nullptr;
      const UInt32 count = SupportedNumChannels(&infos);
      // The test for a null table matters to DispatchGetProperty, which copies from the pointer
      // without looking at it again.
      if (count == 0 || infos == nullptr) return kAudioUnitErr_InvalidProperty;
      outDataSize = sizeof(AUChannelInfo) * count;
      return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
      if (!global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(UInt32);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_HostCallbacks:
      if (!global) return kAudioUnitErr_InvalidScope;
      outDataSize = sizeof(HostCallbackInfo);
      outWritable = true;
      return noErr;
    case kAudioUnitProperty_SetRenderCallback:
      if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
      if (GetInput(inElement) == nullptr) return kAudioUnitErr_InvalidElement;
      outDataSize = sizeof(AURenderCallbackStruct);
      outWritable = true;
      return noErr;
    default:
      return GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
  }
}

// Relies on a successful DispatchGetPropertyInfo with the same ID, scope and element just before:
// the pointers from GetIOElement, GetElement, GetScopeIfValid and GetInput are used without a null
// test.
OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                     void* outData) {
  switch (inID) {
    case kAudioUnitProperty_ClassInfo: {
      CFPropertyListRef state = nullptr;
      const OSStatus status = SaveState(&state);
      // The reference to the new dictionary passes to the caller along with the bytes; on failure
      // outData stays untouched.
      if (status == noErr) store(outData, state);
      return status;
    }
    case kAudioUnitProperty_SampleRate:
      store(outData, GetIOElement(inScope, inElement)->GetStreamFormat().mSampleRate);
      return noErr;
    case kAudioUnitProperty_StreamFormat:
      // The cast makes the plain struct the T of store, so exactly the
      // sizeof(AudioStreamBasicDescription) bytes reported earlier are written.
      store(outData,
            static_cast<const AudioStreamBasicDescription&>(GetIOElement(inScope, inElement)->GetStreamFormat()));
      return noErr;
    case kAudioUnitProperty_ParameterList: {
      AUElement* element = GetElement(inScope, inElement);
      auto* out = static_cast<unsigned char*>(outData);
      // Parameter IDs run from 0 without gaps, so the list is generated: 3 parameters give the IDs
      // 0, 1 and 2 at byte offsets 0, 4 and 8.
      for (AudioUnitParameterID id = 0; id < element->GetNumberOfParameters(); ++id) store(out + id * sizeof id, id);
      return noErr;
    }
    case kAudioUnitProperty_ParameterInfo: {
      AudioUnitParameterInfo info;
      // Fields that GetParameterInfo does not fill in reach the host as zero instead of as
      // leftover stack contents.
      std::memset(&info, 0, sizeof info);
      const OSStatus status = GetParameterInfo(inScope, inElement, info);
      if (status == noErr) store(outData, info);
      return status;
    }
    case kAudioUnitProperty_ParameterValueStrings: {
      CFArrayRef strings = nullptr;
      const OSStatus status = GetParameterValueStrings(inScope, inElement, &strings);
      if (status == noErr) store(outData, strings);
      return status;
    }
    case kAudioUnitProperty_ElementCount:
      store(outData, GetScopeIfValid(inScope)->GetNumberOfElements());
      return noErr;
    case kAudioUnitProperty_Latency:
      store(outData, GetLatency());
      return noErr;
    case kAudioUnitProperty_TailTime:
      store(outData, GetTailTime());
      return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
      const AUChannelInfo* infos = nullptr;
      // The table is asked for a second time, so an override has to give the same count as in the
      // info call; a larger one would write past the size the host's buffer was checked against.
      const UInt32 count = SupportedNumChannels(&infos);
      std::memcpy(outData, infos, sizeof(AUChannelInfo) * count);
      return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
      store(outData, mMaxFramesPerSlice);
      return noErr;
    case kAudioUnitProperty_HostCallbacks:
      store(outData, mHostCallbacks.Get());
      return noErr;
    case kAudioUnitProperty_SetRenderCallback:
      store(outData, GetInput(inElement)->GetInputCallback());
      return noErr;
    default:
      return GetProperty(inID, inScope, inElement, outData);
  }
}

// No info call precedes a set, so scope, element and size are checked here or in the helpers. Each
// size test has to come before its load.
OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                     const void* inData, UInt32 inDataSize) {
  const bool global = inScope == kAudioUnitScope_Global;
  switch (inID) {
    case kAudioUnitProperty_ClassInfo:
      if (!global) return kAudioUnitErr_InvalidScope;
      if (inDataSize < sizeof(CFPropertyListRef)) return kAudioUnitErr_InvalidPropertyValue;
      return RestoreState(load<CFPropertyListRef>(inData));
    case kAudioUnitProperty_SampleRate:
      return SetSampleRateProperty(inScope, inElement, inData, inDataSize);
    case kAudioUnitProperty_StreamFormat:
      return SetStreamFormatProperty(inScope, inElement, inData, inDataSize);
    case kAudioUnitProperty_MaximumFramesPerSlice:
      if (!global) return kAudioUnitErr_InvalidScope;
      return SetMaxFramesProperty(inData, inDataSize);
    case kAudioUnitProperty_HostCallbacks:
      if (!global) return kAudioUnitErr_InvalidScope;
      // The size travels with the data instead of being compared with sizeof(HostCallbackInfo)
      // here.
      mHostCallbacks.Set(inData, inDataSize);
      return noErr;
    case kAudioUnitProperty_SetRenderCallback: {
      if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
      AUInputElement* input = GetInput(inElement);
      if (input == nullptr) return kAudioUnitErr_InvalidElement;
      if (inDataSize < sizeof(AURenderCallbackStruct)) return kAudioUnitErr_InvalidPropertyValue;
      const auto callback = load<AURenderCallbackStruct>(inData);
      input->SetInputCallback(callback.inputProc, callback.inputProcRefCon);
      return noErr;
    }
    // Known but read-only. Listing them keeps them out of the default branch, where a subclass's
    // SetProperty would see them, and gives the host a different error than for an unknown
    // property.
    case kAudioUnitProperty_ParameterList:
    case kAudioUnitProperty_ParameterInfo:
    case kAudioUnitProperty_ParameterValueStrings:
    case kAudioUnitProperty_ElementCount:
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
    case kAudioUnitProperty_SupportedNumChannels:
      return kAudioUnitErr_PropertyNotWritable;
    default:
      return SetProperty(inID, inScope, inElement, inData, inDataSize);
  }
}

OSStatus AUBase::SetStreamFormatProperty(AudioUnitScope inScope, AudioUnitElement inElement, const void* inData,
                                         UInt32 inDataSize) {
  if (!isBusScope(inScope)) return kAudioUnitErr_InvalidScope;
  AUIOElement* element = GetIOElement(inScope, inElement);
  if (element == nullptr) return kAudioUnitErr_InvalidElement;
  if (inDataSize < sizeof(AudioStreamBasicDescription)) return kAudioUnitErr_InvalidPropertyValue;
  const CAStreamBasicDescription format(load<AudioStreamBasicDescription>(inData));
  // Setting the current format again succeeds even on an initialized unit, so this comparison has
  // to stay ahead of the next test.
  if (format == element->GetStreamFormat()) return noErr;
  // DoInitialize sizes the bus buffers, so a different format has to wait until the unit is
  // uninitialized.
  if (IsInitialized()) return kAudioUnitErr_Initialized;
  if (!supportedFormat(format)) return kAudioUnitErr_FormatNotSupported;
  element->SetStreamFormat(format);
  return noErr;
}

OSStatus AUBase::SetSampleRateProperty(AudioUnitScope inScope, AudioUnitElement inElement, const void* inData,
                                       UInt32 inDataSize) {
  if (!isBusScope(inScope)) return kAudioUnitErr_InvalidScope;
  AUIOElement* element = GetIOElement(inScope, inElement);
  if (element == nullptr) return kAudioUnitErr_InvalidElement;
  if (inDataSize < sizeof(Float64)) return kAudioUnitErr_InvalidPropertyValue;
  const auto rate = load<Float64>(inData);
  // A NaN compares unequal to the current rate, so it gets past this line; on an uninitialized
  // unit validSampleRate then refuses it.
  if (rate == element->GetStreamFormat().mSampleRate) return noErr;
  if (IsInitialized()) return kAudioUnitErr_Initialized;
  if (!validSampleRate(rate)) return kAudioUnitErr_InvalidPropertyValue;
  // Changes a copy and hands it back through SetStreamFormat, which keeps the other fields: a
  // stereo bus at 44100 that is set to 48000 stays stereo.
  CAStreamBasicDescription format = element->GetStreamFormat();
  format.mSampleRate = rate;
  element->SetStreamFormat(format);
  return noErr;
}

// Same order as the format setters: current value, initialization state, range. With the default
// in place, 1156 succeeds even while initialized; on an uninitialized unit 65536 is accepted,
// while 0 and 65537 are refused.
OSStatus AUBase::SetMaxFramesProperty(const void* inData, UInt32 inDataSize) {
  if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
  const auto frames = load<UInt32>(inData);
  if (frames == mMaxFramesPerSlice) return noErr;
  if (IsInitialized()) return kAudioUnitErr_Initialized;
  if (frames == 0 || frames > kMaxFramesPerSliceLimit) return kAudioUnitErr_InvalidPropertyValue;
  mMaxFramesPerSlice = frames;
  return noErr;
}

// Reached from the default branch of DispatchGetPropertyInfo, so an override cannot change how a
// standard property is reported. The size an override gives must cover what its GetProperty
// writes, because the host's buffer is checked against that size alone.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
  return kAudioUnitErr_InvalidProperty;
}

// inDataSize arrives unchecked from DispatchSetProperty, so an override has to compare it with
// what it reads from inData.
OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32) {
  return kAudioUnitErr_InvalidProperty;
}
