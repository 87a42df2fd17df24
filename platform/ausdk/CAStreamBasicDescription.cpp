/*
 * Builds, classifies and compares stream formats. In non-interleaved formats the byte fields
 * describe a single channel's buffer, not the whole frame.
 */
#include "CAStreamBasicDescription.h"

CAStreamBasicDescription::CAStreamBasicDescription() : AudioStreamBasicDescription{} {}

CAStreamBasicDescription::CAStreamBasicDescription(const AudioStreamBasicDescription& inDescription)
    : AudioStreamBasicDescription(inDescription) {}

CAStreamBasicDescription::CAStreamBasicDescription(Float64 inSampleRate, UInt32 inNumChannels, CommonPCMFormat inFormat,
                                                   bool inIsInterleaved)
    : AudioStreamBasicDescription{} {
  mSampleRate = inSampleRate;
  mFormatID = kAudioFormatLinearPCM;
  mChannelsPerFrame = inNumChannels;
  mFramesPerPacket = 1;
  // The base was zeroed above, so the fields not yet set stay 0 on this return.
  if (inFormat != kPCMFormatFloat32) return;
  const UInt32 sampleBytes = sizeof(Float32);
  mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
  mBitsPerChannel = 8 * sampleBytes;
  // Stereo floats take 8 bytes per frame interleaved, but 4 non-interleaved, where each channel
  // has its own buffer.
  mBytesPerFrame = inIsInterleaved ? sampleBytes * inNumChannels : sampleBytes;
  if (!inIsInterleaved) mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
  mBytesPerPacket = mBytesPerFrame;
}

// Sample rate, channel count and the packed flag play no part, so mono and stereo both pass.
bool CAStreamBasicDescription::IsFloat32NonInterleaved() const {
  const AudioFormatFlags required = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
  const AudioFormatFlags refused = kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger;
  return IsPCM() && (mFormatFlags & required) == required && (mFormatFlags & refused) == 0 && mBitsPerChannel == 32 &&
         mBytesPerFrame == 4 && mBytesPerPacket == 4 && mFramesPerPacket == 1;
}

// Flags must match bit for bit: two formats with the same sample layout still differ if only one
// carries the packed flag. The reserved field is not compared.
bool CAStreamBasicDescription::operator==(const AudioStreamBasicDescription& inOther) const {
  return mSampleRate == inOther.mSampleRate && mFormatID == inOther.mFormatID && mFormatFlags == inOther.mFormatFlags &&
         mBytesPerPacket == inOther.mBytesPerPacket && mFramesPerPacket == inOther.mFramesPerPacket &&
         mBytesPerFrame == inOther.mBytesPerFrame && mChannelsPerFrame == inOther.mChannelsPerFrame &&
         mBitsPerChannel == inOther.mBitsPerChannel;
}
