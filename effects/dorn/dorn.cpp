#include "dorn.h"

#include <array>
#include <cstring>

#include "sequence_record.h"

namespace {

using Record = _KV_Dorn_Bezier_Sequence;
constexpr UInt32 kRecordSize = sizeof(Record);
constexpr OSStatus kDataCreateFailed = 1;

const AUChannelInfo kChannelConfigurations[] = {{1, 1}, {2, 2}};

CFStringRef sequence_state_key(unsigned slot) {
  static const CFStringRef keys[kSequenceCount] = {
      CFSTR("kvl8_sequence_property_data_1"), CFSTR("kvl8_sequence_property_data_2"),
      CFSTR("kvl8_sequence_property_data_3"), CFSTR("kvl8_sequence_property_data_4"),
      CFSTR("kvl8_sequence_property_data_5"), CFSTR("kvl8_sequence_property_data_6"),
      CFSTR("kvl8_sequence_property_data_7"), CFSTR("kvl8_sequence_property_data_8")};
  return keys[slot];
}

// Parameter names as CF strings, made once and kept for the life of the process.
CFStringRef parameter_name(unsigned id) {
  static const auto names = [] {
    std::array<CFStringRef, kDornParameterCount> made{};
    for (unsigned i = 0; i < kDornParameterCount; ++i)
      made[i] = CFStringCreateWithCString(nullptr, kDornParameterNames[i], kCFStringEncodingUTF8);
    return made;
  }();
  return names[id];
}

// A channel buffer the render may use for `floats` samples.
float* channel(const AudioBufferList& list, UInt32 index, UInt32 floats) {
  if (index >= list.mNumberBuffers) return nullptr;
  const AudioBuffer& buffer = list.mBuffers[index];
  if (buffer.mData == nullptr || buffer.mDataByteSize / sizeof(float) < floats) return nullptr;
  return static_cast<float*>(buffer.mData);
}

}  // namespace

Dorn::Dorn(AudioComponentInstance component) : AUEffectBase(component, true) {
  CreateElements();
  Globals()->UseIndexedParameters(kDornParameterCount);
  for (const KV_Parameter_Row& row : kDornParameters) Globals()->SetParameter(row.id, row.default_value);
  engine = std::make_unique<Engine>(kDornEngineLayout, static_cast<KV_Engine_Host&>(*this), slot_effects, output_sample_rate(),
                                    GetMaxFramesPerSlice());
}

Dorn::~Dorn() = default;

OSStatus Dorn::Version() { return 0x20200; }

double Dorn::output_sample_rate() { return GetOutput(0)->GetStreamFormat().mSampleRate; }

UInt32 Dorn::output_channel_count() { return GetOutput(0)->GetStreamFormat().mChannelsPerFrame; }

OSStatus Dorn::Initialize() {
  const OSStatus result = AUEffectBase::Initialize();
  if (result != noErr) return result;
  engine->initialize(output_sample_rate(), GetMaxFramesPerSlice(), output_channel_count());
  return noErr;
}

OSStatus Dorn::Reset(AudioUnitScope, AudioUnitElement) {
  engine->reset(output_sample_rate(), GetMaxFramesPerSlice(), output_channel_count());
  return noErr;
}

OSStatus Dorn::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                               Boolean& writable) {
  if (scope == kAudioUnitScope_Global) {
    if (id == kAudioUnitProperty_CocoaUI) {
      size = sizeof(AudioUnitCocoaViewInfo);
      writable = false;
      return noErr;
    }
    if (is_sequence_property(id)) {
      size = kRecordSize;
      writable = true;
      return noErr;
    }
  }
  return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
}

OSStatus Dorn::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) {
  if (scope == kAudioUnitScope_Global) {
    if (id == kAudioUnitProperty_CocoaUI) {
      CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR(KV_BUNDLE_IDENTIFIER));
      if (bundle == nullptr) return fnfErr;
      CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR("DornViewFactory"), CFSTR("bundle"), nullptr);
      if (url == nullptr) return fnfErr;
      auto* info = static_cast<AudioUnitCocoaViewInfo*>(data);
      info->mCocoaAUViewBundleLocation = url;
      info->mCocoaAUViewClass[0] = CFSTR("DornViewFactory");
      return noErr;
    }
    if (is_sequence_property(id)) {
      Record record;
      engine->sequences().get(id - kSequenceProperty_1, record);
      std::memcpy(data, &record, kRecordSize);
      return noErr;
    }
  }
  return AUEffectBase::GetProperty(id, scope, element, data);
}

OSStatus Dorn::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                           UInt32 size) {
  if (scope == kAudioUnitScope_Global && is_sequence_property(id))
    return engine->sequences().set(id - kSequenceProperty_1, data, size) ? OSStatus(noErr) : OSStatus(kAudioUnitErr_InvalidPropertyValue);
  return AUEffectBase::SetProperty(id, scope, element, data, size);
}

OSStatus Dorn::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) {
  info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
  if (scope != kAudioUnitScope_Global || id >= kDornParameterCount) return kAudioUnitErr_InvalidParameter;
  const KV_Parameter_Row& row = kDornParameters[id];
  info.cfNameString = parameter_name(id);
  info.flags |= kAudioUnitParameterFlag_HasCFNameString;
  std::strncpy(info.name, kDornParameterNames[id], sizeof info.name - 1);
  info.name[sizeof info.name - 1] = '\0';
  info.unit = static_cast<AudioUnitParameterUnit>(row.unit);
  info.minValue = row.min_value;
  info.maxValue = row.max_value;
  info.defaultValue = row.default_value;
  return noErr;
}

OSStatus Dorn::GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) {
  if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
  if (strings == nullptr) return noErr;
  static const void* const effect_types[] = {CFSTR("None/Tremolo"),     CFSTR("Low Pass"),
                                             CFSTR("Band Pass"),        CFSTR("High Pass"),
                                             CFSTR("Formant Low Pass"), CFSTR("Formant Band Pass")};
  static const void* const sequence_types[] = {CFSTR("Off"), CFSTR("Level"), CFSTR("Curve")};
  if (is_dorn_effect_type(id)) {
    *strings = CFArrayCreate(nullptr, const_cast<const void**>(effect_types), 6, &kCFTypeArrayCallBacks);
    return noErr;
  }
  if (is_dorn_sequence_type(id)) {
    *strings = CFArrayCreate(nullptr, const_cast<const void**>(sequence_types), 3, &kCFTypeArrayCallBacks);
    return noErr;
  }
  return kAudioUnitErr_InvalidProperty;
}

OSStatus Dorn::SaveState(CFPropertyListRef* state) {
  const OSStatus result = AUEffectBase::SaveState(state);
  if (result != noErr) return result;
  auto dictionary = static_cast<CFMutableDictionaryRef>(const_cast<void*>(*state));
  uint8_t saved[kRecordSize];
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    engine->sequences().save(k, saved);
    CFDataRef data = CFDataCreate(nullptr, saved, kRecordSize);
    if (data == nullptr) {
      // A state missing some sequences is no state: nothing half-built reaches the host.
      CFRelease(*state);
      *state = nullptr;
      return kDataCreateFailed;
    }
    CFDictionarySetValue(dictionary, sequence_state_key(k), data);
    CFRelease(data);
  }
  return noErr;
}

OSStatus Dorn::RestoreState(CFPropertyListRef state) {
  const OSStatus result = AUEffectBase::RestoreState(state);
  if (result != noErr) return result;
  if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
  auto dictionary = static_cast<CFDictionaryRef>(state);
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    const void* value = CFDictionaryGetValue(dictionary, sequence_state_key(k));
    if (value == nullptr || CFGetTypeID(value) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    auto data = static_cast<CFDataRef>(value);
    const CFIndex length = CFDataGetLength(data);
    if (length < 0 || !engine->sequences().restore(k, CFDataGetBytePtr(data), size_t(length)))
      return kAudioUnitErr_InvalidPropertyValue;
    PropertyChanged(kSequenceProperty_1 + k, kAudioUnitScope_Global, 0);
  }
  return noErr;
}

Float64 Dorn::GetLatency() { return 0.0; }

Float64 Dorn::GetTailTime() { return 0.001; }

bool Dorn::SupportsTail() { return true; }

UInt32 Dorn::SupportedNumChannels(const AUChannelInfo** info) {
  if (info != nullptr) *info = kChannelConfigurations;
  return 2;
}

OSStatus Dorn::ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& in, AudioBufferList& out,
                                  UInt32 frames) {
  if (engine->output_channels() == 1) {
    float* in_mono = channel(in, 0, frames);
    float* out_mono = channel(out, 0, frames);
    if (in_mono != nullptr && out_mono != nullptr) process_mono(in_mono, out_mono, frames);
  } else if (in.mNumberBuffers == 1) {
    // One buffer for two channels: the right channel starts one float after the left.
    float* in_left = channel(in, 0, frames + 1);
    float* out_left = channel(out, 0, frames + 1);
    if (in_left != nullptr && out_left != nullptr) process_stereo(in_left, out_left, in_left + 1, out_left + 1, frames);
  } else {
    float* in_left = channel(in, 0, frames);
    float* in_right = channel(in, 1, frames);
    float* out_left = channel(out, 0, frames);
    float* out_right = channel(out, 1, frames);
    if (in_left != nullptr && in_right != nullptr && out_left != nullptr && out_right != nullptr)
      process_stereo(in_left, out_left, in_right, out_right, frames);
  }
  flags &= ~kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

void Dorn::process_mono(const float* in, float* out, UInt32 frames) { engine->render_mono(in, out, frames); }

void Dorn::process_stereo(const float* in_left, float* out_left, const float* in_right, float* out_right,
                          UInt32 frames) {
  engine->render_stereo(in_left, in_right, out_left, out_right, frames);
}

float Dorn::parameter(unsigned id) { return Globals()->GetParameter(id); }

void Dorn::set_parameter(unsigned id, float value) { Globals()->SetParameter(id, value); }

void Dorn::announce_parameter(unsigned id) {
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mArgument.mParameter.mAudioUnit = GetComponentInstance();
  event.mArgument.mParameter.mParameterID = id;
  event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
  event.mArgument.mParameter.mElement = 0;
  AUEventListenerNotify(nullptr, nullptr, &event);
}

std::optional<double> Dorn::host_tempo() {
  if (mHostCallbackInfo.beatAndTempoProc == nullptr) return std::nullopt;
  Float64 beat = 0.0, tempo = 0.0;
  if (mHostCallbackInfo.beatAndTempoProc(mHostCallbackInfo.hostUserData, &beat, &tempo) != noErr) return std::nullopt;
  return tempo;
}

COMPONENT_ENTRY(Dorn)
