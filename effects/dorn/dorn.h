#pragma once
// Dorn: the resonant-filter sequencer as an Audio Unit effect. The class is the
// thin layer between the Audio Unit SDK and the sequencer engine: parameters,
// properties, saved state and the render entry; the engine does the rest.

#include <memory>
#include <optional>

#include "AUEffectBase.h"
#include "dorn_parameters.h"
#include "dorn_slot_effects.h"
#include "sequence_properties.h"
#include "sequencer_engine.h"

class Dorn : public AUEffectBase, private KV_Engine_Host {
 public:
  explicit Dorn(AudioComponentInstance component);
  ~Dorn() override;

  OSStatus Version() override;
  OSStatus Initialize() override;
  OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                           Boolean& writable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override;
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                       UInt32 size) override;
  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
  OSStatus SaveState(CFPropertyListRef* state) override;
  OSStatus RestoreState(CFPropertyListRef state) override;
  OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) override;
  Float64 GetLatency() override;
  Float64 GetTailTime() override;
  bool SupportsTail() override;
  UInt32 SupportedNumChannels(const AUChannelInfo** info) override;
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& in, AudioBufferList& out,
                              UInt32 frames) override;

  virtual void process_mono(const float* in, float* out, UInt32 frames);
  virtual void process_stereo(const float* in_left, float* out_left, const float* in_right, float* out_right,
                              UInt32 frames);

 private:
  using Engine = KV_Sequencer_Engine<_KV_Dorn_Bezier_Sequence>;

  float parameter(unsigned id) override;
  void set_parameter(unsigned id, float value) override;
  void announce_parameter(unsigned id) override;
  std::optional<double> host_tempo() override;

  double output_sample_rate();
  UInt32 output_channel_count();

  KV_Dorn_Slot_Effects slot_effects;
  std::unique_ptr<Engine> engine;
};
