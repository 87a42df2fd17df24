/*
 * Records the owner's thread ID beside a std::mutex, so locking again returns false instead of
 * deadlocking. Locks are not counted: the owner's first Unlock releases the mutex.
 */
#include "CAMutex.h"

CAMutex::CAMutex(const char* inName) : mName(inName), mOwner(std::thread::id()) {}

bool CAMutex::Lock() {
  if (IsOwnedByCurrentThread()) return false;
  mMutex.lock();
  mOwner.store(std::this_thread::get_id());
  return true;
}

void CAMutex::Unlock() {
  if (!IsOwnedByCurrentThread()) return;
  // Cleared while still locked; afterwards it could erase the next owner's ID.
  mOwner.store(std::thread::id());
  mMutex.unlock();
}

bool CAMutex::Try(bool& outWasLocked) {
  outWasLocked = false;
  if (IsOwnedByCurrentThread()) return true;
  if (!mMutex.try_lock()) return false;
  mOwner.store(std::this_thread::get_id());
  outWasLocked = true;
  return true;
}

bool CAMutex::IsOwnedByCurrentThread() const { return mOwner.load() == std::this_thread::get_id(); }
