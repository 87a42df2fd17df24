/*
 * Fetches a bus's input by calling the host's render callback, either into the element's own
 * buffers or into a list the caller supplies. Both ways go through pull, which lets the callback
 * fill the given memory or swap in pointers to its own, and makes sure the samples end up in the
 * target memory either way.
 */
#include "AUInputElement.h"

#include <cstring>

namespace {

// Calls the render callback on inList, whose buffers are those of the
// target. When the callback hands back buffers of its own, copies their
// samples into the target's (inTargetData(i) gives buffer i's memory).
template <class TargetData>
OSStatus pull(const AURenderCallbackStruct& inCallback, AudioUnitRenderActionFlags& ioActionFlags,
              const AudioTimeStamp& inTimeStamp, AudioUnitElement inElement, UInt32 inNumberFrames,
              AudioBufferList& inList, TargetData inTargetData) {
  const UInt32 buffers = inList.mNumberBuffers;
  // Taken before the call because the callback may rewrite the list. Buffer 0's size stands for
  // all of them.
  const UInt32 bytes = buffers > 0 ? inList.mBuffers[0].mDataByteSize : 0;
  const OSStatus status = inCallback.inputProc(inCallback.inputProcRefCon, &ioActionFlags, &inTimeStamp, inElement,
                                               inNumberFrames, &inList);
  if (status != noErr) return status;
  if (inList.mNumberBuffers != buffers) return kAudio_ParamError;
  for (UInt32 i = 0; i < buffers; ++i) {
    const AudioBuffer& pulled = inList.mBuffers[i];
    void* target = inTargetData(i);
    // An unchanged pointer means the callback wrote straight into the target. With two buffers of
    // 2048 bytes, if only buffer 1 was replaced, buffer 0 is skipped and 2048 bytes are copied for
    // buffer 1; a replacement of 1024 bytes gives kAudio_ParamError.
    if (pulled.mData == target) continue;
    if (pulled.mData == nullptr || pulled.mDataByteSize < bytes) return kAudio_ParamError;
    std::memcpy(target, pulled.mData, bytes);
  }
  return noErr;
}

}  // namespace

void AUInputElement::SetInputCallback(AURenderCallback inProc, void* inRefCon) { mCallback = {inProc, inRefCon}; }

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                                   AudioUnitElement inElement, UInt32 inNumberFrames) {
  if (!IsCallback()) return kAudioUnitErr_NoConnection;
  AUBufferList& buffers = GetIOBuffer();
  const OSStatus status =
      pull(mCallback, ioActionFlags, inTimeStamp, inElement, inNumberFrames, buffers.PrepareBuffer(inNumberFrames),
           [&](UInt32 i) { return buffers.GetOwnBuffer(i); });
  // Runs after a failed pull too, so the list is not left pointing at the callback's memory.
  buffers.PrepareBuffer(inNumberFrames);  // the list points at the input again
  return status;
}

OSStatus AUInputElement::PullInputWithBufferList(AudioUnitRenderActionFlags& ioActionFlags,
                                                 const AudioTimeStamp& inTimeStamp, AudioUnitElement inElement,
                                                 UInt32 inNumberFrames, AudioBufferList& ioBuffers) {
  if (!IsCallback()) return kAudioUnitErr_NoConnection;
  AudioBufferList& list = GetIOBuffer().SetBufferList(ioBuffers);
  // Targets are looked up in ioBuffers, the memory the caller goes on to process.
  return pull(mCallback, ioActionFlags, inTimeStamp, inElement, inNumberFrames, list,
              [&](UInt32 i) { return ioBuffers.mBuffers[i].mData; });
}
