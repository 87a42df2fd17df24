// An AudioStreamBasicDescription with the helpers the SDK's formats use.
#pragma once

#include <AudioUnit/AudioUnit.h>

class CAStreamBasicDescription : public AudioStreamBasicDescription {
 public:
  enum CommonPCMFormat { kPCMFormatOther = 0, kPCMFormatFloat32 = 1 };

  CAStreamBasicDescription();  // all fields zero
  CAStreamBasicDescription(const AudioStreamBasicDescription& inDescription);
  // Linear PCM of the given sample format; only kPCMFormatFloat32 fills the
  // sample layout (anything else leaves it zero).
  CAStreamBasicDescription(Float64 inSampleRate, UInt32 inNumChannels, CommonPCMFormat inFormat, bool inIsInterleaved);

  UInt32 NumberChannels() const { return mChannelsPerFrame; }
  bool IsPCM() const { return mFormatID == kAudioFormatLinearPCM; }
  bool IsInterleaved() const { return !(mFormatFlags & kAudioFormatFlagIsNonInterleaved); }
  // Buffers in a buffer list of this format: one per channel when
  // non-interleaved, else one.
  UInt32 NumberChannelStreams() const { return IsInterleaved() ? 1 : mChannelsPerFrame; }
  UInt32 FramesToBytes(UInt32 inFrames) const { return inFrames * mBytesPerFrame; }
  // 32-bit native float, one channel per buffer.
  bool IsFloat32NonInterleaved() const;

  bool operator==(const AudioStreamBasicDescription& inOther) const;
  bool operator==(const CAStreamBasicDescription& inOther) const {
    return *this == static_cast<const AudioStreamBasicDescription&>(inOther);
  }
};
