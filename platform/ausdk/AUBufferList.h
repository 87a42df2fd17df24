// A buffer list with its own sample memory, sized ahead of rendering, that
// can also point at buffers owned by someone else.
#pragma once

#include <memory>
#include <vector>

#include "CAStreamBasicDescription.h"

class AUBufferList {
 public:
  AUBufferList() = default;
  AUBufferList(const AUBufferList&) = delete;
  AUBufferList& operator=(const AUBufferList&) = delete;

  // Allocates one buffer of inMaxFrames per channel stream of inFormat.
  void Allocate(const CAStreamBasicDescription& inFormat, UInt32 inMaxFrames);
  UInt32 GetNumberBuffers() const { return mNumberBuffers; }

  // The list pointed at the own memory, sized for inFrames (at most the
  // allocated frames).
  AudioBufferList& PrepareBuffer(UInt32 inFrames);
  // The list pointed at the buffers of inList (which must have as many
  // buffers as this list).
  AudioBufferList& SetBufferList(const AudioBufferList& inList);
  AudioBufferList& GetBufferList() { return *mList; }
  // The first sample of the own buffer of channel stream inIndex.
  float* GetOwnBuffer(UInt32 inIndex) { return mMemory.get() + inIndex * mFloatsPerBuffer; }

 private:
  std::vector<std::byte> mListStorage;
  AudioBufferList* mList = nullptr;
  std::unique_ptr<float[]> mMemory;
  size_t mFloatsPerBuffer = 0;
  UInt32 mNumberBuffers = 0;
  UInt32 mChannelsPerBuffer = 1;
  UInt32 mBytesPerFrame = 0;
};
