/*
 * Adapts the sequencer engine to the Audio Unit host interface. Parameter values live in the
 * global element; the engine reaches them, the host's tempo and the parameter announcements
 * through this object, which is its KV_Engine_Host. Sequence properties and saved states go to the
 * engine's sequence store, which checks each record it takes in. Audio arrives in
 * ProcessBufferLists, which checks the buffers and passes them on as mono or stereo, while
 * Initialize and Reset give the engine the current sample rate, slice size and channel count.
 */
#include "sequencer_effect.h"

#include <AudioToolbox/AudioToolbox.h>

#include <cstring>
#include <vector>

#include "sequence_record.h"

namespace {

constexpr OSStatus kDataCreateFailed = 1;

// Mono to mono and stereo to stereo. SupportedNumChannels returns the number of entries as a
// literal 2, so the two must change together.
const AUChannelInfo kChannelConfigurations[] = {{1, 1}, {2, 2}};

// These keys are part of the saved state: RestoreState refuses a state that lacks one of them, so
// renaming a key shuts out states saved before. Slot 0 has the key ending in 1.
CFStringRef sequence_state_key(unsigned slot) {
  static const CFStringRef keys[kSequenceCount] = {
      CFSTR("kvl8_sequence_property_data_1"), CFSTR("kvl8_sequence_property_data_2"),
      CFSTR("kvl8_sequence_property_data_3"), CFSTR("kvl8_sequence_property_data_4"),
      CFSTR("kvl8_sequence_property_data_5"), CFSTR("kvl8_sequence_property_data_6"),
      CFSTR("kvl8_sequence_property_data_7"), CFSTR("kvl8_sequence_property_data_8")};
  return keys[slot];
}

// A channel buffer the render may use for `floats` samples.
float* channel(const AudioBufferList& list, UInt32 index, UInt32 floats) {
  if (index >= list.mNumberBuffers) return nullptr;
  const AudioBuffer& buffer = list.mBuffers[index];
  // The byte size is divided rather than the sample count multiplied, so a huge count cannot
  // overflow. 512 samples need 2048 bytes; a buffer of 2047 holds 511 whole floats and is refused.
  if (buffer.mData == nullptr || buffer.mDataByteSize / sizeof(float) < floats) return nullptr;
  return static_cast<float*>(buffer.mData);
}

}  // namespace

// The order of the body matters: elements first, then the parameters that live in the global
// element, then the engine. The base class is told that processing works in place, so input and
// output may be the same buffer.
template <class Record>
KV_Sequencer_Effect<Record>::KV_Sequencer_Effect(AudioComponentInstance component,
                                                 const KV_Product_Description& description_,
                                                 std::unique_ptr<KV_Slot_Stage> slot_stage_)
    : AUEffectBase(component, true),
      description(description_),
      parameter_names(new CFStringRef[description_.layout.count()]()),
      slot_stage(std::move(slot_stage_)) {
  CreateElements();
  const KV_Parameter_Layout& layout = description.layout;
  // Switches the element to an array indexed by ID, which needs the IDs to run from 0 to count - 1
  // without gaps. It has to precede the SetParameter calls that fill it.
  Globals()->UseIndexedParameters(layout.count());
  for (unsigned id = 0; id < layout.count(); ++id) {
    Globals()->SetParameter(id, layout.parameters[id].default_value);
    parameter_names[id] = CFStringCreateWithCString(nullptr, layout.names[id], kCFStringEncodingUTF8);
  }
  // Built last, so that the parameters hold their defaults before the engine receives this object
  // as its host.
  sequencer = std::make_unique<Engine>(description.layout, static_cast<KV_Engine_Host&>(*this), *slot_stage,
                                       output_sample_rate(), GetMaxFramesPerSlice());
}

template <class Record>
KV_Sequencer_Effect<Record>::~KV_Sequencer_Effect() {
  // Balances the creates in the constructor. GetParameterInfo lends these strings out without a
  // flag asking the caller to release them, so they must live as long as the effect.
  for (unsigned id = 0; id < description.layout.count(); ++id) CFRelease(parameter_names[id]);
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::Version() {
  return OSStatus(description.version);
}

template <class Record>
double KV_Sequencer_Effect<Record>::output_sample_rate() {
  return GetOutput(0)->GetStreamFormat().mSampleRate;
}

template <class Record>
UInt32 KV_Sequencer_Effect<Record>::output_channel_count() {
  return GetOutput(0)->GetStreamFormat().mChannelsPerFrame;
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::Initialize() {
  // The base class goes first and may refuse the stream formats; the engine is then set up only
  // for a configuration that was accepted.
  const OSStatus result = AUEffectBase::Initialize();
  if (result != noErr) return result;
  return sequencer->initialize(output_sample_rate(), GetMaxFramesPerSlice(), output_channel_count())
             ? OSStatus(noErr)
             : OSStatus(kAudio_MemFullError);
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::Reset(AudioUnitScope, AudioUnitElement) {
  // Scope and element are ignored: any reset applies to the whole engine, with the format read
  // afresh.
  return sequencer->reset(output_sample_rate(), GetMaxFramesPerSlice(), output_channel_count())
             ? OSStatus(noErr)
             : OSStatus(kAudio_MemFullError);
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                                      AudioUnitElement element, UInt32& size, Boolean& writable) {
  if (scope == kAudioUnitScope_Global) {
    if (id == kAudioUnitProperty_CocoaUI) {
      size = sizeof(AudioUnitCocoaViewInfo);
      writable = false;
      return noErr;
    }
    if (is_sequence_property(id)) {
      // The size depends on the layout: 6020 bytes for Dorn and Pell, 4420 for VixV2. GetProperty
      // copies exactly this many.
      size = UInt32(sizeof(Record));
      writable = true;
      return noErr;
    }
  }
  return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                                  AudioUnitElement element, void* data) {
  if (scope == kAudioUnitScope_Global) {
    if (id == kAudioUnitProperty_CocoaUI) {
      CFStringRef bundle_identifier =
          CFStringCreateWithCString(nullptr, description.bundle_identifier, kCFStringEncodingUTF8);
      // Follows the Core Foundation get rule: the bundle is not owned here and must not be
      // released. It is found only if the process already knows a bundle of this identifier;
      // otherwise the host is told that the file was not found.
      CFBundleRef bundle = CFBundleGetBundleWithIdentifier(bundle_identifier);
      CFRelease(bundle_identifier);
      if (bundle == nullptr) return fnfErr;
      CFStringRef factory = CFStringCreateWithCString(nullptr, description.view_factory, kCFStringEncodingUTF8);
      // The one string serves as the resource's name here and as the view class name below. It is
      // therefore released on the failure path only; on success it passes to the caller along with
      // the URL.
      CFURLRef url = CFBundleCopyResourceURL(bundle, factory, CFSTR("bundle"), nullptr);
      if (url == nullptr) {
        CFRelease(factory);
        return fnfErr;
      }
      auto* info = static_cast<AudioUnitCocoaViewInfo*>(data);
      info->mCocoaAUViewBundleLocation = url;
      info->mCocoaAUViewClass[0] = factory;  // the caller releases both
      return noErr;
    }
    if (is_sequence_property(id)) {
      Record record;
      // Property IDs map to slots from 0: 80101 gives slot 0 and 80108 slot 7. The record is taken
      // whole under the store's lock and then copied as bytes, so data need not be aligned for a
      // Record.
      sequencer->sequences().get(id - kSequenceProperty_1, record);
      std::memcpy(data, &record, sizeof record);
      return noErr;
    }
  }
  return AUEffectBase::GetProperty(id, scope, element, data);
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                                  AudioUnitElement element, const void* data, UInt32 size) {
  // Only the global scope carries sequences; the same ID in another scope falls through to the
  // base class. A record that is too short or not well-formed leaves the slot as it was and is
  // reported as an invalid value.
  if (scope == kAudioUnitScope_Global && is_sequence_property(id))
    return sequencer->sequences().set(id - kSequenceProperty_1, data, size)
               ? OSStatus(noErr)
               : OSStatus(kAudioUnitErr_InvalidPropertyValue);
  return AUEffectBase::SetProperty(id, scope, element, data, size);
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                                       AudioUnitParameterInfo& info) {
  info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
  if (scope != kAudioUnitScope_Global || id >= description.layout.count()) return kAudioUnitErr_InvalidParameter;
  const KV_Parameter_Row& row = description.layout.parameters[id];
  info.cfNameString = parameter_names[id];
  info.flags |= kAudioUnitParameterFlag_HasCFNameString;
  std::strncpy(info.name, description.layout.names[id], sizeof info.name - 1);
  // strncpy writes no terminator when the name fills the space it is given, so the last byte is
  // set by hand. Longer names are cut here but stay whole in cfNameString.
  info.name[sizeof info.name - 1] = '\0';
  info.unit = static_cast<AudioUnitParameterUnit>(row.unit);
  info.minValue = row.min_value;
  info.maxValue = row.max_value;
  info.defaultValue = row.default_value;
  return noErr;
}

// A slot whose type the new value changes gets the memory it will write
// resident here, on the setting thread, rather than in the render call that
// first writes it.
template <class Record>
OSStatus KV_Sequencer_Effect<Record>::SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                                   AudioUnitElement element, AudioUnitParameterValue value,
                                                   UInt32 offset) {
  const bool decides_residency = scope == kAudioUnitScope_Global && slot_stage->residency_depends_on(id);
  // The old value must be read before the base class stores the new one; afterwards the two would
  // compare equal and no change would be seen.
  const bool changes = decides_residency && Globals()->GetParameter(id) != value;
  const OSStatus result = AUEffectBase::SetParameter(id, scope, element, value, offset);
  // Runs after the store, so that the engine can see the new value, and is skipped when the base
  // class refused it.
  if (result == noErr && changes) sequencer->make_slots_resident();
  return result;
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id,
                                                               CFArrayRef* strings) {
  if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
  if (strings == nullptr) return noErr;
  const KV_Value_Strings values = description.layout.value_strings(id);
  // A count of 0 marks a parameter without named values; the host learns that this property does
  // not apply to it.
  if (values.count == 0) return kAudioUnitErr_InvalidProperty;
  std::vector<CFStringRef> made(values.count);
  for (unsigned v = 0; v < values.count; ++v)
    made[v] = CFStringCreateWithCString(nullptr, values.strings[v], kCFStringEncodingUTF8);
  *strings = CFArrayCreate(nullptr, reinterpret_cast<const void**>(made.data()), CFIndex(values.count),
                           &kCFTypeArrayCallBacks);
  // The array retained each string through kCFTypeArrayCallBacks, so the references from creation
  // are dropped here. The array itself belongs to the caller.
  for (CFStringRef string : made) CFRelease(string);
  return noErr;
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::SaveState(CFPropertyListRef* state) {
  const OSStatus result = AUEffectBase::SaveState(state);
  if (result != noErr) return result;
  // The base class builds the state as a mutable dictionary but returns it through a const pointer
  // type, hence the cast before the sequences are added.
  auto dictionary = static_cast<CFMutableDictionaryRef>(const_cast<void*>(*state));
  uint8_t saved[sizeof(Record)];
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    sequencer->sequences().save(k, saved);
    CFDataRef data = CFDataCreate(nullptr, saved, sizeof saved);
    if (data == nullptr) {
      // A state missing some sequences is no state: nothing half-built reaches the host.
      CFRelease(*state);
      *state = nullptr;
      return kDataCreateFailed;
    }
    CFDictionarySetValue(dictionary, sequence_state_key(k), data);
    // The dictionary holds its own reference. CFDataCreate copied the bytes, so the next slot can
    // reuse the saved buffer.
    CFRelease(data);
  }
  return noErr;
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::RestoreState(CFPropertyListRef state) {
  // The base class restores the parameters first, since the residency step after it depends on the
  // slot types they select.
  const OSStatus result = AUEffectBase::RestoreState(state);
  if (result != noErr) return result;
  sequencer->make_slots_resident();  // for the slot types restored
  if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
  auto dictionary = static_cast<CFDictionaryRef>(state);
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    const void* value = CFDictionaryGetValue(dictionary, sequence_state_key(k));
    // The type is checked before the cast because a state comes from outside and may hold any
    // property list value under the key.
    if (value == nullptr || CFGetTypeID(value) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    auto data = static_cast<CFDataRef>(value);
    const CFIndex length = CFDataGetLength(data);
    // CFIndex is signed, so a negative length is ruled out before it could turn into a huge
    // size_t. Data longer than a record is accepted and the surplus ignored. A refusal ends the
    // loop, and slots handled before it keep their restored records.
    if (length < 0 || !sequencer->sequences().restore(k, CFDataGetBytePtr(data), size_t(length)))
      return kAudioUnitErr_InvalidPropertyValue;
    // Tells property listeners, such as an open editor, to read the record again. What they read
    // can differ from the saved bytes: needs_update is -1, and a bare header may have become the
    // default.
    PropertyChanged(kSequenceProperty_1 + k, kAudioUnitScope_Global, 0);
  }
  return noErr;
}

template <class Record>
Float64 KV_Sequencer_Effect<Record>::GetLatency() {
  return 0.0;
}

template <class Record>
Float64 KV_Sequencer_Effect<Record>::GetTailTime() {
  // In seconds: 1 ms, or 48 samples at 48 kHz.
  return 0.001;
}

template <class Record>
bool KV_Sequencer_Effect<Record>::SupportsTail() {
  return true;
}

template <class Record>
UInt32 KV_Sequencer_Effect<Record>::SupportedNumChannels(const AUChannelInfo** info) {
  // A caller may pass null to ask for the count alone.
  if (info != nullptr) *info = kChannelConfigurations;
  return 2;
}

template <class Record>
OSStatus KV_Sequencer_Effect<Record>::ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& in,
                                                         AudioBufferList& out, UInt32 frames) {
  // Each channel comes as a buffer of its own (an interleaved stereo buffer is
  // refused), and a slice the path cannot use whole is refused.
  const UInt32 channels = sequencer->output_channels() == 1 ? 1 : 2;
  float* in_channel[2] = {};
  float* out_channel[2] = {};
  for (UInt32 c = 0; c < channels; ++c) {
    // A null from either call refuses the whole slice before any output is written. With one
    // interleaved stereo buffer, index 1 is already past the end of the list.
    in_channel[c] = channel(in, c, frames);
    out_channel[c] = channel(out, c, frames);
    if (in_channel[c] == nullptr || out_channel[c] == nullptr) return kAudio_ParamError;
  }
  if (channels == 1)
    process_mono(in_channel[0], out_channel[0], frames);
  else
    process_stereo(in_channel[0], out_channel[0], in_channel[1], out_channel[1], frames);
  // The flag may come in set for silent input; clearing it keeps the host from discarding the
  // samples just rendered.
  flags &= ~kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

template <class Record>
void KV_Sequencer_Effect<Record>::process_mono(const float* in, float* out, UInt32 frames) {
  sequencer->render_mono(in, out, frames);
}

template <class Record>
void KV_Sequencer_Effect<Record>::process_stereo(const float* in_left, float* out_left, const float* in_right,
                                                 float* out_right, UInt32 frames) {
  // The arguments change order here: this method takes them channel by channel, the engine takes
  // both inputs and then both outputs.
  sequencer->render_stereo(in_left, in_right, out_left, out_right, frames);
}

// Hosts and saved states may store any finite value; the engine's snapshot
// reads it into the parameter's contract.
template <class Record>
float KV_Sequencer_Effect<Record>::parameter(unsigned id) {
  return Globals()->GetParameter(id);
}

template <class Record>
void KV_Sequencer_Effect<Record>::set_parameter(unsigned id, float value) {
  // Writes straight to the element and so bypasses the SetParameter override: no residency step
  // follows, and no listener is told until announce_parameter is called.
  Globals()->SetParameter(id, value);
}

template <class Record>
void KV_Sequencer_Effect<Record>::announce_parameter(unsigned id) {
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mArgument.mParameter.mAudioUnit = GetComponentInstance();
  event.mArgument.mParameter.mParameterID = id;
  event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
  event.mArgument.mParameter.mElement = 0;
  // With no listener or object named as the sender, no listener is left out. The event carries no
  // value, so the new one should be stored before this call.
  AUEventListenerNotify(nullptr, nullptr, &event);
}

template <class Record>
std::optional<double> KV_Sequencer_Effect<Record>::host_tempo() {
  Float64 beat = 0.0, tempo = 0.0;
  // Fails when the host offers no beat and tempo callback, and the engine then gets an empty
  // optional rather than a made-up tempo. The beat is required by the call but not used.
  if (CallHostBeatAndTempo(&beat, &tempo) != noErr) return std::nullopt;
  return tempo;
}

// The method bodies are visible only in this source file, so each layout must be instantiated
// here. Pell is an alias of Dorn's record and needs no line of its own.
template class KV_Sequencer_Effect<_KV_Dorn_Bezier_Sequence>;
template class KV_Sequencer_Effect<_KV_Vix_Bezier_Sequence>;
