/*
 * Hands callback tables to the render thread by exchanging copy indices through one atomic word,
 * whose low bits hold the index and whose next bit marks it fresh.
 */
#include "HostCallbackTable.h"

#include <algorithm>
#include <cstring>

void HostCallbackTable::Set(const void* inData, size_t inSize) {
  std::lock_guard lock(mWriters);
  mLatest = HostCallbackInfo{};
  std::memcpy(&mLatest, inData, std::min(inSize, sizeof(HostCallbackInfo)));
  mCopies[mBack] = mLatest;
  // The first Set publishes copy 1 as 5 (1 | 4) and gets back 2 as its next back copy.
  mBack = mWaiting.exchange(mBack | kFresh, std::memory_order_acq_rel) & kIndex;
}

HostCallbackInfo HostCallbackTable::Get() const {
  std::lock_guard lock(mWriters);
  return mLatest;
}

const HostCallbackInfo& HostCallbackTable::Current() {
  // This load only peeks; the exchange's acquire makes the copy's contents visible.
  if (mWaiting.load(std::memory_order_relaxed) & kFresh)
    mFront = mWaiting.exchange(mFront, std::memory_order_acq_rel) & kIndex;
  return mCopies[mFront];
}
