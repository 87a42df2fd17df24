/*
 * Lays out a variable-length AudioBufferList in byte storage and points its entries either at the
 * object's own samples or at someone else's. Allocate has to run first, since it creates the list
 * that the other two methods fill in and return.
 */
#include "AUBufferList.h"

#include <algorithm>
#include <cstddef>

void AUBufferList::Allocate(const CAStreamBasicDescription& inFormat, UInt32 inMaxFrames) {
  mNumberBuffers = inFormat.NumberChannelStreams();
  mChannelsPerBuffer = inFormat.IsInterleaved() ? inFormat.NumberChannels() : 1;
  mBytesPerFrame = inFormat.mBytesPerFrame;
  // Rounds a frame up to whole floats: 4 bytes take 1 float, 6 bytes take (6 + 3) / 4 = 2.
  mFloatsPerBuffer = size_t(inMaxFrames) * ((mBytesPerFrame + sizeof(float) - 1) / sizeof(float));
  mListStorage.assign(offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * std::max<UInt32>(mNumberBuffers, 1),
                      std::byte{0});
  mList = reinterpret_cast<AudioBufferList*>(mListStorage.data());
  mList->mNumberBuffers = mNumberBuffers;
  mMemory.reset(new float[mNumberBuffers * mFloatsPerBuffer]());
  PrepareBuffer(0);
}

AudioBufferList& AUBufferList::PrepareBuffer(UInt32 inFrames) {
  for (UInt32 i = 0; i < mNumberBuffers; ++i) {
    AudioBuffer& buffer = mList->mBuffers[i];
    buffer.mNumberChannels = mChannelsPerBuffer;
    buffer.mDataByteSize = inFrames * mBytesPerFrame;
    buffer.mData = GetOwnBuffer(i);
  }
  return *mList;
}

AudioBufferList& AUBufferList::SetBufferList(const AudioBufferList& inList) {
  // Copies pointers and sizes, not samples; PrepareBuffer points the list back.
  for (UInt32 i = 0; i < mNumberBuffers; ++i) mList->mBuffers[i] = inList.mBuffers[i];
  return *mList;
}
