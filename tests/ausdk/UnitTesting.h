// Opening SDK unit classes in process, for the tests of the Audio Unit layer.
#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include "ComponentBase.h"

constexpr OSType fourCharCode(const char (&inCode)[5]) {
  return (OSType(UInt8(inCode[0])) << 24) | (OSType(UInt8(inCode[1])) << 16) | (OSType(UInt8(inCode[2])) << 8) |
         OSType(UInt8(inCode[3]));
}

inline AudioComponentDescription testDescription(OSType inSubType) {
  return {kAudioUnitType_Effect, inSubType, fourCharCode("KVts"), 0, 0};
}

// Subtypes t001, t002, ... for the unit classes of a test program.
inline OSType nextTestSubType() {
  static OSType last = fourCharCode("t000");
  return ++last;
}

// Registers Unit (once) under a subtype of its own.
template <class Unit>
AudioComponent registeredComponent() {
  static const AudioComponent component = [] {
    const AudioComponentDescription description = testDescription(nextTestSubType());
    return AudioComponentRegister(
        &description, CFSTR("KV: Test Unit"), 0x10000, [](const AudioComponentDescription* inDesc) {
          return static_cast<AudioComponentPlugInInterface*>(ausdk::ComponentEntry<Unit>::Factory(inDesc));
        });
  }();
  return component;
}

// An open instance of Unit, disposed of with the handle.
template <class Unit>
class OpenUnit {
 public:
  OpenUnit() { mStatus = AudioComponentInstanceNew(registeredComponent<Unit>(), &mUnit); }
  ~OpenUnit() {
    if (mUnit != nullptr) AudioComponentInstanceDispose(mUnit);
  }
  OpenUnit(const OpenUnit&) = delete;
  OpenUnit& operator=(const OpenUnit&) = delete;

  OSStatus status() const { return mStatus; }
  operator AudioUnit() const { return mUnit; }

 private:
  AudioUnit mUnit = nullptr;
  OSStatus mStatus = noErr;
};

// A non-interleaved buffer list of up to two channels over caller memory.
struct StereoBufferList {
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[2];

  StereoBufferList(float* inLeft, float* inRight, UInt32 inFrames)
      : mNumberBuffers(inRight != nullptr ? 2 : 1),
        mBuffers{{1, UInt32(inFrames * sizeof(float)), inLeft}, {1, UInt32(inFrames * sizeof(float)), inRight}} {}
  AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
};

inline AudioStreamBasicDescription floatFormat(Float64 inRate, UInt32 inChannels) {
  return {inRate,
          kAudioFormatLinearPCM,
          kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved,
          4,
          1,
          4,
          inChannels,
          32,
          0};
}

inline OSStatus setFormat(AudioUnit inUnit, AudioUnitScope inScope, const AudioStreamBasicDescription& inFormat) {
  return AudioUnitSetProperty(inUnit, kAudioUnitProperty_StreamFormat, inScope, 0, &inFormat, sizeof inFormat);
}
