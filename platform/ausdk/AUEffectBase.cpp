/*
 * Checks that bus 0 has the same format on both sides, then on each render brings the input
 * samples into place and hands two buffer lists to the subclass's ProcessBufferLists. The samples
 * come from the input callback or, without one, from what already lies in the output buffers. A
 * failed pull returns its status before any processing.
 */
#include "AUEffectBase.h"

#include <cstring>

namespace {

// A negative offer matches every count: {-1, -1} accepts stereo, while {1, 1} refuses it.
bool countMatches(SInt16 inOffered, UInt32 inCount) { return inOffered < 0 || UInt32(inOffered) == inCount; }

}  // namespace

AUEffectBase::AUEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace)
    : AUBase(inInstance, 1, 1), mProcessesInPlace(inProcessesInPlace) {}

OSStatus AUEffectBase::Initialize() {
  const CAStreamBasicDescription& input = GetInput(0)->GetStreamFormat();
  const CAStreamBasicDescription& output = GetOutput(0)->GetStreamFormat();
  if (!(input == output)) return kAudioUnitErr_FormatNotSupported;
  const AUChannelInfo* infos = nullptr;
  const UInt32 count = SupportedNumChannels(&infos);
  // A unit that offers no list takes any channel count, as long as the two formats match.
  if (count == 0 || infos == nullptr) return noErr;
  for (UInt32 i = 0; i < count; ++i)
    if (countMatches(infos[i].inChannels, input.NumberChannels()) &&
        countMatches(infos[i].outChannels, output.NumberChannels()))
      return noErr;
  return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                              UInt32 inNumberFrames) {
  AUInputElement& input = *GetInput(0);
  AudioBufferList& output = GetOutput(0)->GetBufferList();
  if (mProcessesInPlace) {
    if (input.IsCallback()) {
      const OSStatus status = input.PullInputWithBufferList(ioActionFlags, inTimeStamp, 0, inNumberFrames, output);
      if (status != noErr) return status;
    }
    return ProcessBufferLists(ioActionFlags, output, output, inNumberFrames);
  }
  if (input.IsCallback()) {
    const OSStatus status = input.PullInput(ioActionFlags, inTimeStamp, 0, inNumberFrames);
    if (status != noErr) return status;
  } else {
    // Without a callback the host's buffers hold the input.
    AudioBufferList& own = input.GetIOBuffer().PrepareBuffer(inNumberFrames);
    // The input needs memory of its own here, as processing writes to output while it reads. Using
    // the input's buffer count for both lists relies on the equal formats that Initialize asks
    // for.
    for (UInt32 i = 0; i < own.mNumberBuffers; ++i)
      std::memcpy(own.mBuffers[i].mData, output.mBuffers[i].mData, own.mBuffers[i].mDataByteSize);
  }
  return ProcessBufferLists(ioActionFlags, input.GetBufferList(), output, inNumberFrames);
}
