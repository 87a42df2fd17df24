#pragma once
// The Audio Unit layer of a sequencer product (Dorn, Pell, VixV2): its
// parameters and value strings, the Cocoa-view and sequence properties, the
// saved sequences, the lifecycle and the render entry, all over the sequencer
// engine. A product supplies its description and slot stage; the class is
// the thin layer between the SDK and the engine.

#include <memory>
#include <optional>

#include "AUEffectBase.h"
#include "product_description.h"
#include "sequence_properties.h"
#include "sequencer_engine.h"

template <class Record>
class KV_Sequencer_Effect : public AUEffectBase, private KV_Engine_Host {
 public:
  KV_Sequencer_Effect(AudioComponentInstance component, const KV_Product_Description& description,
                      std::unique_ptr<KV_Slot_Stage> slot_stage);
  ~KV_Sequencer_Effect() override;

  OSStatus Version() override;
  OSStatus Initialize() override;
  OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                           Boolean& writable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override;
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                       UInt32 size) override;
  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
  OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                        AudioUnitParameterValue value, UInt32 offset) override;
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

 protected:
  using Engine = KV_Sequencer_Engine<Record>;
  Engine& engine() { return *sequencer; }

 private:
  float parameter(unsigned id) override;
  void set_parameter(unsigned id, float value) override;
  void announce_parameter(unsigned id) override;
  std::optional<double> host_tempo() override;

  double output_sample_rate();
  UInt32 output_channel_count();

  const KV_Product_Description& description;
  std::unique_ptr<CFStringRef[]> parameter_names;  // the name strings handed out by GetParameterInfo
  std::unique_ptr<KV_Slot_Stage> slot_stage;
  std::unique_ptr<Engine> sequencer;  // declared last: gone before the slot stage it drives
};
