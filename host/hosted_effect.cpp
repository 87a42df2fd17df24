/*
 * Loads a component bundle, opens one Audio Unit instance from it and drives that instance through
 * the C API, turning most failed calls into HostErrors through one status check. A render expects
 * configure() and then initialize() to have run: configure() settles the format and sizes the
 * buffers that the later calls index. During a render the effect calls back into this object, once
 * for its input and, when a tempo has been set, for beat and tempo. Those callbacks share state
 * with the render in progress: the pending input pointers, the scratch buffers and the count of
 * frames rendered so far.
 */
#include "hosted_effect.h"

#include "host_error.h"
#include "state_refusal.h"

#include <AudioUnit/KVStreamFormat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace kvhost {

namespace {

// "44100" for 44100 Hz: the shortest decimal without an exponent that reads back as the rate.
std::string hertz_text(double rate) {
  char text[512];  // room for any double so written
  return std::string(text, std::to_chars(text, text + sizeof(text), rate, std::chars_format::fixed).ptr);
}

// With non-interleaved data each buffer holds one channel, so the packet and frame sizes are those
// of a single float (4 bytes) whatever the channel count.
AudioStreamBasicDescription float_format(double sample_rate, UInt32 channels) {
  AudioStreamBasicDescription format{};
  format.mSampleRate = sample_rate;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  format.mBytesPerPacket = sizeof(float);
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = sizeof(float);
  format.mChannelsPerFrame = channels;
  format.mBitsPerChannel = 32;
  return format;
}

}  // namespace

std::string status_text(OSStatus status) { return "error " + std::to_string(status); }

// Takes the bytes from the highest down, so 0x61756678 gives "aufx". A byte outside printable
// ASCII becomes '?', which keeps the text at four characters and safe for a terminal.
std::string four_char_code(OSType code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

// The first number is everything above the low 16 bits and is not masked to a byte: 0x01000203
// gives "256.2.3".
std::string version_text(UInt32 version) {
  return std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

// A failed load throws, but a missing name does not: the bundle's file name without its extension
// then stands in, so that messages have something to call the effect.
LoadedComponent load_component(const std::filesystem::path& bundle) {
  LoadedComponent loaded;
  OSStatus status = KVAudioComponentLoadBundle(bundle.c_str(), &loaded.component);
  if (status != noErr || !loaded.component)
    throw HostError("cannot load component bundle " + bundle.string() + " (" + status_text(status) + ")");
  AudioComponentGetDescription(loaded.component, &loaded.description);
  AudioComponentGetVersion(loaded.component, &loaded.version);
  CFStringRef name = nullptr;
  // A Copy call hands over a reference, so the name is released once its text has been taken.
  if (AudioComponentCopyName(loaded.component, &name) == noErr && name) {
    loaded.name = to_std_string(name);
    CFRelease(name);
  }
  if (loaded.name.empty()) loaded.name = bundle.stem().string();
  return loaded;
}

// component_ is declared before unit_ and filled first, so the component is loaded by the time an
// instance is made from it, and its name is ready for the error message.
HostedEffect::HostedEffect(const std::filesystem::path& bundle) : component_(load_component(bundle)) {
  OSStatus status = AudioComponentInstanceNew(component_.component, &unit_);
  if (status != noErr || !unit_) throw HostError("cannot open " + component_.name + " (" + status_text(status) + ")");
}

HostedEffect::~HostedEffect() {
  if (unit_) AudioComponentInstanceDispose(unit_);
}

void HostedEffect::check(OSStatus status, const std::string& what) const {
  if (status != noErr) throw HostError(component_.name + ": " + what + " failed (" + status_text(status) + ")");
}

// Asks for the size in bytes, then for the data. A property without info yields an empty list,
// while one that has info but cannot be read throws. For AUChannelInfo, two 16-bit numbers, a size
// of 8 gives two items.
template <typename Item>
std::vector<Item> HostedEffect::array_property(AudioUnitPropertyID id, const std::string& what) const {
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit_, id, kAudioUnitScope_Global, 0, &size, &writable) != noErr) return {};
  std::vector<Item> items(size / sizeof(Item));
  // Rounded down to whole items, so the effect is not offered more room than the vector has.
  size = static_cast<UInt32>(items.size() * sizeof(Item));
  if (!items.empty()) check(AudioUnitGetProperty(unit_, id, kAudioUnitScope_Global, 0, items.data(), &size), what);
  // The call leaves in size the bytes it wrote, so a list shorter than announced loses its unused
  // items.
  items.resize(size / sizeof(Item));
  return items;
}

std::vector<AudioUnitParameterID> HostedEffect::parameter_ids() const {
  return array_property<AudioUnitParameterID>(kAudioUnitProperty_ParameterList, "reading the parameter list");
}

// For the per-parameter properties the parameter's id travels in the element argument, where the
// other global properties here pass 0.
ParameterDescription HostedEffect::describe_parameter(AudioUnitParameterID id) const {
  AudioUnitParameterInfo info{};
  UInt32 size = sizeof(info);
  check(AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &size),
        "reading parameter " + std::to_string(id));

  ParameterDescription description;
  description.id = id;
  description.unit = info.unit;
  description.flags = info.flags;
  description.min = info.minValue;
  description.max = info.maxValue;
  description.default_value = info.defaultValue;
  // The CF name is preferred over the fixed char array. It is released only when the flag says the
  // reference was handed over; releasing it otherwise would take away one the effect still holds.
  if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) && info.cfNameString) {
    description.name = to_std_string(info.cfNameString);
    if (info.flags & kAudioUnitParameterFlag_CFNameRelease) CFRelease(info.cfNameString);
  }
  // The array need not end in a zero byte when the name fills it, hence the bounded length.
  if (description.name.empty()) description.name.assign(info.name, strnlen(info.name, sizeof(info.name)));

  CFArrayRef strings = nullptr;
  size = sizeof(strings);
  // Value strings are optional, so a failure here leaves the list empty and is no error.
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, &strings,
                           &size) == noErr &&
      strings) {
    for (CFIndex i = 0, count = CFArrayGetCount(strings); i < count; ++i)
      description.value_strings.push_back(to_std_string(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
    // The array owns its strings, so it is released only after they have all been copied out.
    CFRelease(strings);
  }
  return description;
}

std::vector<ParameterDescription> HostedEffect::parameters() const {
  std::vector<ParameterDescription> all;
  for (AudioUnitParameterID id : parameter_ids()) all.push_back(describe_parameter(id));
  return all;
}

std::vector<AUChannelInfo> HostedEffect::channel_configurations() const {
  return array_property<AUChannelInfo>(kAudioUnitProperty_SupportedNumChannels, "reading the channel configurations");
}

bool HostedEffect::supports_channels(UInt32 channels) const {
  auto configurations = channel_configurations();
  // An effect that names no configurations takes any count, the same on input and output; a
  // negative count in a configuration is a wildcard.
  if (configurations.empty()) return true;
  const auto count = static_cast<SInt16>(channels);
  // Input and output are both held against the same count. The pair {1, 2} therefore matches
  // neither 1 nor 2, {-1, 2} matches 2 alone, and {-1, -1} matches any count.
  return std::any_of(configurations.begin(), configurations.end(), [&](const AUChannelInfo& info) {
    return (info.inChannels == count || info.inChannels < 0) && (info.outChannels == count || info.outChannels < 0);
  });
}

// An effect that does not answer is taken to have no latency; this does not throw.
double HostedEffect::latency() const {
  Float64 seconds = 0.0;
  UInt32 size = sizeof(seconds);
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &seconds, &size) != noErr)
    return 0.0;
  return seconds;
}

// An effect that does not answer has a tail of 0, for which render_offline() adds no silence after
// the input.
double HostedEffect::tail() const {
  Float64 seconds = 0.0;
  UInt32 size = sizeof(seconds);
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &seconds, &size) != noErr)
    return 0.0;
  return seconds;
}

float HostedEffect::parameter(AudioUnitParameterID id) const {
  AudioUnitParameterValue value = 0.0f;
  check(AudioUnitGetParameter(unit_, id, kAudioUnitScope_Global, 0, &value), "reading parameter " + std::to_string(id));
  return value;
}

void HostedEffect::set_parameter(AudioUnitParameterID id, float value) {
  check(AudioUnitSetParameter(unit_, id, kAudioUnitScope_Global, 0, value, 0),
        "setting parameter " + std::to_string(id));
}

CFRef<CFPropertyListRef> HostedEffect::save_state() const {
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof(state);
  check(AudioUnitGetProperty(unit_, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size),
        "saving the state");
  if (!state) throw HostError(component_.name + ": saving the state gave nothing");
  return CFRef<CFPropertyListRef>(state);
}

// After a refusal the effect's own current state is saved and compared with the refused one to
// find a reason. That step can fail without hiding the refusal, which is thrown either way.
void HostedEffect::restore_state(CFPropertyListRef state, const std::string& source) {
  const OSStatus status = try_restore_state(state);
  if (status == noErr) return;
  std::string message = component_.name + " refused the state in " + source + " (" + status_text(status) + ")";
  try {
    const auto own = save_state();
    // A property list may also be an array, a string or another type, so the type is tested before
    // the cast.
    if (CFGetTypeID(own.get()) == CFDictionaryGetTypeID())
      if (auto why = explain_refused_state(state, static_cast<CFDictionaryRef>(own.get()))) message += ": " + *why;
  } catch (const HostError&) {
    // An effect that cannot save its own state leaves the refusal unexplained.
  }
  throw HostError(message);
}

OSStatus HostedEffect::try_restore_state(CFPropertyListRef state) {
  // The property's value is the reference itself, so its address and the size of a pointer are
  // passed.
  return AudioUnitSetProperty(unit_, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof(state));
}

// Belongs before initialize(), since Audio Units commonly refuse a format change once initialized.
// Channel count and rate are tested before anything is set, and the members change only after
// every call has succeeded.
void HostedEffect::configure(double sample_rate, UInt32 channels, UInt32 max_frames) {
  if (!supports_channels(channels))
    throw HostError(component_.name + " does not process " + std::to_string(channels) + "-channel audio");
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(sample_rate >= kKVMinimumSampleRate && sample_rate <= kKVMaximumSampleRate))
    throw HostError(component_.name + " takes sample rates from " + hertz_text(kKVMinimumSampleRate) + " to " +
                    hertz_text(kKVMaximumSampleRate) + " Hz, not " + hertz_text(sample_rate) + " Hz");
  const AudioStreamBasicDescription format = float_format(sample_rate, channels);
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
    check(AudioUnitSetProperty(unit_, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof(format)),
          "setting the stream format");
  check(AudioUnitSetProperty(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &max_frames,
                             sizeof(max_frames)),
        "setting the maximum frames per slice");
  // The effect keeps this object's address, one reason why a HostedEffect cannot be copied.
  AURenderCallbackStruct callback{&HostedEffect::supply_input, this};
  check(AudioUnitSetProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                             sizeof(callback)),
        "setting the render callback");

  sample_rate_ = sample_rate;
  channels_ = channels;
  max_frames_ = max_frames;
  input_scratch_.assign(channels, std::vector<float>(max_frames));
  // AudioBufferList declares a single buffer at its end, so room for the others is added by hand.
  // With 64-bit pointers, stereo takes 8 + 2 * 16 = 40 bytes.
  output_list_storage_.assign(offsetof(AudioBufferList, mBuffers) + channels * sizeof(AudioBuffer), std::byte{});
}

void HostedEffect::set_host_tempo(double beats_per_minute) {
  // Stored before the callbacks are installed, so an effect that asks at once gets the new tempo.
  host_tempo_ = beats_per_minute;
  HostCallbackInfo callbacks{};
  callbacks.hostUserData = this;
  callbacks.beatAndTempoProc = &HostedEffect::report_beat_and_tempo;
  check(AudioUnitSetProperty(unit_, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                             sizeof(callbacks)),
        "installing the host callbacks");
}

// The timeline starts again at frame 0 once the effect has initialized.
void HostedEffect::initialize() {
  check(AudioUnitInitialize(unit_), "initialize");
  frames_rendered_ = 0.0;
}

// Leaves frames_rendered_ alone: time stamps and beats run on across a reset.
void HostedEffect::reset() { check(AudioUnitReset(unit_, kAudioUnitScope_Global, 0), "reset"); }

void HostedEffect::render(const float* const* input, float* const* output, UInt32 frames) {
  check(try_render(input, output, frames), "render");
}

// The buffer list is filled anew for each slice, so nothing the effect changed in it carries over.
// It points straight at the caller's output. The frame limit is not tested here but in
// supply_input(), when the effect pulls its input.
OSStatus HostedEffect::try_render(const float* const* input, float* const* output, UInt32 frames) {
  auto* list = reinterpret_cast<AudioBufferList*>(output_list_storage_.data());
  list->mNumberBuffers = channels_;
  for (UInt32 channel = 0; channel < channels_; ++channel) {
    list->mBuffers[channel].mNumberChannels = 1;
    list->mBuffers[channel].mDataByteSize = frames * sizeof(float);
    list->mBuffers[channel].mData = output[channel];
  }
  AudioTimeStamp time{};
  time.mSampleTime = frames_rendered_;
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  // Set just for the duration of the call; a pull at any other time finds null and is refused by
  // supply_input().
  pending_input_ = input;
  OSStatus status = AudioUnitRender(unit_, &flags, &time, 0, frames, list);
  pending_input_ = nullptr;
  // Advanced after the call, so a beat asked for while rendering is that of the slice's start. A
  // failed slice does not move the timeline.
  if (status == noErr) frames_rendered_ += frames;
  return status;
}

// Runs inside AudioUnitRender. It serves bus 0 alone and refuses a pull larger than the scratch
// buffers or with a different number of buffers than configured.
OSStatus HostedEffect::supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32 bus,
                                    UInt32 frames, AudioBufferList* data) {
  auto& effect = *static_cast<HostedEffect*>(self);
  if (bus != 0 || !data || !effect.pending_input_ || frames > effect.max_frames_ ||
      data->mNumberBuffers != effect.channels_)
    return kAudioUnitErr_NoConnection;
  for (UInt32 channel = 0; channel < effect.channels_; ++channel) {
    AudioBuffer& buffer = data->mBuffers[channel];
    // The effect may process in place: it gets a copy, never the caller's samples.
    if (!buffer.mData)
      buffer.mData = effect.input_scratch_[channel].data();
    else if (buffer.mDataByteSize < frames * sizeof(float))
      return kAudioUnitErr_TooManyFramesToProcess;
    std::memcpy(buffer.mData, effect.pending_input_[channel], frames * sizeof(float));
    // States the bytes really supplied, as the effect's buffer may be larger than the slice.
    buffer.mDataByteSize = frames * sizeof(float);
  }
  return noErr;
}

OSStatus HostedEffect::report_beat_and_tempo(void* self, Float64* beat, Float64* tempo) {
  const auto& effect = *static_cast<const HostedEffect*>(self);
  // Frames to seconds, then to beats: 66150 frames at 44100 Hz are 1.5 s, which at 120 BPM is beat
  // 3. Either pointer may be null when the effect wants just one of the values.
  if (beat) *beat = effect.frames_rendered_ / effect.sample_rate_ * effect.host_tempo_ / 60.0;
  if (tempo) *tempo = effect.host_tempo_;
  return noErr;
}

}  // namespace kvhost
