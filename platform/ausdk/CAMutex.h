// A mutex that knows its owner thread, for the SDK's non-real-time state.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class CAMutex {
 public:
  explicit CAMutex(const char* inName = "");
  CAMutex(const CAMutex&) = delete;
  CAMutex& operator=(const CAMutex&) = delete;

  // Returns false when the calling thread already owns the mutex (no
  // second lock is taken).
  bool Lock();
  void Unlock();
  // Takes the mutex if it is free; outWasLocked tells whether this call
  // took it (false when the caller already owned it).
  bool Try(bool& outWasLocked);
  bool IsOwnedByCurrentThread() const;
  const char* GetName() const { return mName; }

  // Holds the mutex for a scope, releasing it only if it took it.
  class Locker {
   public:
    explicit Locker(CAMutex& inMutex) : mMutex(inMutex), mNeedsRelease(inMutex.Lock()) {}
    ~Locker() {
      if (mNeedsRelease) mMutex.Unlock();
    }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

   private:
    CAMutex& mMutex;
    bool mNeedsRelease;
  };

 private:
  const char* mName;
  std::mutex mMutex;
  std::atomic<std::thread::id> mOwner;
};
