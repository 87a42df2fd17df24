#pragma once
// The host's callback table. Host threads set and read it while the render
// thread calls through it, so the render thread must see either the old table
// or the new one whole: three copies, one being written, one being read and
// one waiting; a set swaps its finished copy with the waiting one, and the
// render thread takes the waiting copy when it is newer than its own. Neither
// side ever blocks the render thread.

#include <AudioUnit/AudioUnit.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class HostCallbackTable {
 public:
  // Host threads. A host built against an older layout passes fewer callbacks:
  // the ones it leaves out are empty.
  void Set(const void* inData, size_t inSize);
  HostCallbackInfo Get() const;

  // Render thread only: the newest complete table, stable until the next call.
  const HostCallbackInfo& Current();

 private:
  static constexpr uint32_t kIndex = 3;
  static constexpr uint32_t kFresh = 4;

  mutable std::mutex mWriters;  // never taken by the render thread
  HostCallbackInfo mLatest{};   // what Get answers
  HostCallbackInfo mCopies[3]{};
  uint32_t mFront = 0;  // the render thread's copy
  uint32_t mBack = 1;   // the writers' copy
  std::atomic<uint32_t> mWaiting{2};
};
