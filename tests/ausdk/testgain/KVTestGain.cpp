/*
 * Multiplies audio by a gain that a mode can invert or mute, and answers the parameter and
 * property calls around it. One table supplies both the values stored by the constructor and the
 * descriptions given to hosts, so the two agree. The label and the host tempo are handled here in
 * global scope, and other properties go on to AUEffectBase. Rendering asks the host for its tempo
 * and leaves it in the atomic mHostTempo, where a property read on another thread can pick it up.
 */
#include "KVTestGain.h"

#include <cstring>

namespace {

// Hosts receive a pointer to this array, so it must outlive the call. SupportedNumChannels returns
// the row count as a literal 2, which must change along with the rows.
const AUChannelInfo kChannels[] = {{1, 1}, {2, 2}};

struct ParameterRow {
  CFStringRef name;
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue min, max, defaultValue;
};

// The row index is the parameter ID, so the order must match the kKVTestGainParam constants: 0 is
// Gain, 1 is Mode.
const ParameterRow kParameters[] = {
    {CFSTR("Gain"), kAudioUnitParameterUnit_LinearGain, 0, 2, 1},
    {CFSTR("Mode"), kAudioUnitParameterUnit_Indexed, 0, 2, 0},
};
constexpr UInt32 kParameterCount = sizeof kParameters / sizeof kParameters[0];

}  // namespace

KVTestGain::KVTestGain(AudioComponentInstance inInstance) : AUEffectBase(inInstance) {
  // The order matters: the global element must exist before Globals() is used, and it needs its
  // indexed slots before the loop stores the defaults 1 and 0.
  CreateElements();
  Globals()->UseIndexedParameters(kParameterCount);
  for (UInt32 id = 0; id < kParameterCount; ++id) SetParameter(id, kParameters[id].defaultValue);
}

OSStatus KVTestGain::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      AudioUnitParameterInfo& outParameterInfo) {
  // The ID is unsigned, so this one comparison keeps every table access below in range.
  if (inScope != kAudioUnitScope_Global || inParameterID >= kParameterCount) return kAudioUnitErr_InvalidParameter;
  const ParameterRow& row = kParameters[inParameterID];
  outParameterInfo.flags =
      kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_HasCFNameString;
  // The name is a constant string and the flags do not ask the host to release it. It goes out as
  // a C string too, for hosts that read that field.
  outParameterInfo.cfNameString = row.name;
  CFStringGetCString(row.name, outParameterInfo.name, sizeof outParameterInfo.name, kCFStringEncodingUTF8);
  outParameterInfo.unit = row.unit;
  outParameterInfo.minValue = row.min;
  outParameterInfo.maxValue = row.max;
  outParameterInfo.defaultValue = row.defaultValue;
  return noErr;
}

OSStatus KVTestGain::GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                              CFArrayRef* outStrings) {
  if (inScope != kAudioUnitScope_Global || inParameterID != kKVTestGainParam_Mode) return kAudioUnitErr_InvalidProperty;
  // A null pointer only asks whether the parameter has value strings, so no array is made that
  // nobody would release.
  if (outStrings == nullptr) return noErr;
  // The position is the Mode value, so the order must agree with the thresholds in
  // ProcessBufferLists. The caller owns the new array.
  const void* strings[] = {CFSTR("Normal"), CFSTR("Invert"), CFSTR("Mute")};
  *outStrings = CFArrayCreate(nullptr, strings, 3, &kCFTypeArrayCallBacks);
  return noErr;
}

// The sizes given here must equal what GetProperty writes, because GetProperty is not told how
// large the buffer is.
OSStatus KVTestGain::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                     UInt32& outDataSize, Boolean& outWritable) {
  if (inScope == kAudioUnitScope_Global && inID == kKVTestGainProperty_Label) {
    outDataSize = kKVTestGainLabelSize;
    outWritable = true;
    return noErr;
  }
  if (inScope == kAudioUnitScope_Global && inID == kKVTestGainProperty_HostTempo) {
    outDataSize = sizeof(Float64);
    outWritable = false;
    return noErr;
  }
  return AUEffectBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus KVTestGain::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 void* outData) {
  if (inScope == kAudioUnitScope_Global && inID == kKVTestGainProperty_Label) {
    std::memcpy(outData, mLabel, kKVTestGainLabelSize);
    return noErr;
  }
  if (inScope == kAudioUnitScope_Global && inID == kKVTestGainProperty_HostTempo) {
    const Float64 tempo = mHostTempo.load();
    // Copied bytewise, as outData is untyped and need not be aligned for a Float64.
    std::memcpy(outData, &tempo, sizeof tempo);
    return noErr;
  }
  return AUEffectBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus KVTestGain::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 const void* inData, UInt32 inDataSize) {
  if (inScope == kAudioUnitScope_Global && inID == kKVTestGainProperty_Label) {
    // Fewer than 32 bytes would make the copy read past the caller's data. Of a longer value only
    // the first 32 bytes are kept.
    if (inDataSize < kKVTestGainLabelSize) return kAudioUnitErr_InvalidPropertyValue;
    std::memcpy(mLabel, inData, kKVTestGainLabelSize);
    return noErr;
  }
  return AUEffectBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
}

UInt32 KVTestGain::SupportedNumChannels(const AUChannelInfo** outInfo) {
  if (outInfo != nullptr) *outInfo = kChannels;
  return 2;
}

OSStatus KVTestGain::ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                                        AudioBufferList& outBuffer, UInt32 inFramesToProcess) {
  Float64 beat = 0.0;
  Float64 tempo = 0.0;
  // A failed call stores 0 instead of keeping the tempo of an earlier render.
  mHostTempo = CallHostBeatAndTempo(&beat, &tempo) == noErr ? tempo : 0.0;

  // Mode rounds to its nearest index; anything above "Invert" mutes.
  const Float32 mode = GetParameter(kKVTestGainParam_Mode);
  // Parameter values are not clamped, so the comparisons must cover any number: 0.4 and -3 play
  // normally, 0.5 up to just below 1.5 inverts, 5 mutes.
  const bool mute = mode >= 1.5f;
  const bool invert = mode >= 0.5f && !mute;
  // With gain 0.5 and mode 1 the factor is -0.5, so a sample of 0.8 becomes -0.4.
  const Float32 gain = mute ? 0.0f : GetParameter(kKVTestGainParam_Gain) * (invert ? -1.0f : 1.0f);
  // Each buffer holds one channel of Float32 samples, and the input needs at least as many buffers
  // as the output. Each sample is read before its place is written, so both may share memory.
  for (UInt32 channel = 0; channel < outBuffer.mNumberBuffers; ++channel) {
    const auto* in = static_cast<const Float32*>(inBuffer.mBuffers[channel].mData);
    auto* out = static_cast<Float32*>(outBuffer.mBuffers[channel].mData);
    for (UInt32 i = 0; i < inFramesToProcess; ++i) out[i] = in[i] * gain;
  }
  // The flag is cleared as well as set, because ioActionFlags may arrive with it already on.
  if (mute)
    ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
  else
    ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

COMPONENT_ENTRY(KVTestGain)
