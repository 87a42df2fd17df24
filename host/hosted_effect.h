#pragma once

#include "cf_ref.h"

#include <AudioToolbox/AudioToolbox.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvhost {

struct ParameterDescription {
  AudioUnitParameterID id = 0;
  std::string name;
  AudioUnitParameterUnit unit = kAudioUnitParameterUnit_Generic;
  UInt32 flags = 0;
  float min = 0.0f;
  float max = 0.0f;
  float default_value = 0.0f;
  std::vector<std::string> value_strings;  // value min + i is named value_strings[i]
};

// A component bundle loaded into the process, not yet opened.
struct LoadedComponent {
  AudioComponent component = nullptr;
  AudioComponentDescription description{};
  std::string name;
  UInt32 version = 0;
};
LoadedComponent load_component(const std::filesystem::path& bundle);

// "error -10878" for a failed call's status.
std::string status_text(OSStatus status);
// "aufx" for the four characters of a component type, subtype or manufacturer code.
std::string four_char_code(OSType code);
// "2.2.0" for 0x20200.
std::string version_text(UInt32 version);

// One opened instance of an effect component, seen the way a host sees it: through the Audio Unit
// calls only. Failures of the calls a command depends on are HostErrors naming the effect.
class HostedEffect {
 public:
  explicit HostedEffect(const std::filesystem::path& bundle);
  ~HostedEffect();
  HostedEffect(const HostedEffect&) = delete;
  HostedEffect& operator=(const HostedEffect&) = delete;

  AudioUnit unit() const { return unit_; }
  const std::string& name() const { return component_.name; }
  UInt32 version() const { return component_.version; }

  std::vector<AudioUnitParameterID> parameter_ids() const;
  ParameterDescription describe_parameter(AudioUnitParameterID id) const;
  std::vector<ParameterDescription> parameters() const;
  std::vector<AUChannelInfo> channel_configurations() const;
  bool supports_channels(UInt32 channels) const;
  double latency() const;
  double tail() const;

  float parameter(AudioUnitParameterID id) const;
  void set_parameter(AudioUnitParameterID id, float value);
  CFRef<CFPropertyListRef> save_state() const;
  // A refusal is a HostError naming `source` and, where the state shows it, the key refused.
  void restore_state(CFPropertyListRef state, const std::string& source);
  // The same, returning the effect's answer instead of throwing.
  OSStatus try_restore_state(CFPropertyListRef state);

  // Stream format (32-bit float, non-interleaved) on input and output, and the largest slice. A
  // channel count the effect does not process and a rate outside the platform's range
  // (kKVMinimumSampleRate to kKVMaximumSampleRate) are HostErrors that name what it takes.
  void configure(double sample_rate, UInt32 channels, UInt32 max_frames);
  // Installs host callbacks whose beat-and-tempo answer reports this tempo and the beat reached
  // by the frames rendered so far.
  void set_host_tempo(double beats_per_minute);
  void initialize();
  void reset();

  // Renders one slice: the effect pulls `input` through its render callback and writes `output`
  // (one pointer per configured channel, at least `frames` samples each; frames <= max_frames).
  void render(const float* const* input, float* const* output, UInt32 frames);
  // The same, returning the effect's answer instead of throwing.
  OSStatus try_render(const float* const* input, float* const* output, UInt32 frames);

 private:
  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time, UInt32 bus,
                               UInt32 frames, AudioBufferList* data);
  static OSStatus report_beat_and_tempo(void* self, Float64* beat, Float64* tempo);
  void check(OSStatus status, const std::string& what) const;
  // The items of a global array property, as many as its info gives room for; none when the
  // effect gives no info.
  template <typename Item>
  std::vector<Item> array_property(AudioUnitPropertyID id, const std::string& what) const;

  LoadedComponent component_;
  AudioUnit unit_ = nullptr;

  double sample_rate_ = 44100.0;
  UInt32 channels_ = 0;
  UInt32 max_frames_ = 0;
  double host_tempo_ = 0.0;
  Float64 frames_rendered_ = 0.0;
  const float* const* pending_input_ = nullptr;
  std::vector<std::vector<float>> input_scratch_;
  std::vector<std::byte> output_list_storage_;
};

}  // namespace kvhost
