// A small effect for the platform's tests and the host's: a gain with a
// mode, a label property and the host tempo it last saw.
//   Parameters (global): 0 "Gain" (LinearGain, 0..2, default 1),
//                        1 "Mode" (Indexed: 0 "Normal", 1 "Invert", 2 "Mute").
//   Properties (global): 64000 label, 32 bytes, read/write (fewer bytes are
//                        refused); 64001 host tempo at the last render
//                        (Float64, read-only; 0 without a host callback).
//   Channels: 1 in 1 out, 2 in 2 out.
#pragma once

#include <atomic>

#include "AUEffectBase.h"

enum : AudioUnitParameterID { kKVTestGainParam_Gain = 0, kKVTestGainParam_Mode = 1 };
enum : AudioUnitPropertyID { kKVTestGainProperty_Label = 64000, kKVTestGainProperty_HostTempo = 64001 };
constexpr UInt32 kKVTestGainLabelSize = 32;

class KVTestGain : public AUEffectBase {
 public:
  explicit KVTestGain(AudioComponentInstance inInstance);

  OSStatus Version() override { return 0x00010200; }
  OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                            AudioUnitParameterInfo& outParameterInfo) override;
  OSStatus GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                    CFArrayRef* outStrings) override;
  OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                       void* outData) override;
  OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement, const void* inData,
                       UInt32 inDataSize) override;
  bool SupportsTail() override { return true; }
  UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                              AudioBufferList& outBuffer, UInt32 inFramesToProcess) override;

 private:
  char mLabel[kKVTestGainLabelSize] = {};
  std::atomic<Float64> mHostTempo{0.0};  // written by the render thread
};
