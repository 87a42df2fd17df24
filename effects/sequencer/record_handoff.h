#pragma once
// Hands complete records from a writer thread to the render thread without a
// lock: three copies, one being written, one being read, one waiting. The
// writer publishes by swapping its finished copy with the waiting one; the
// reader takes the waiting copy when it is newer than its own. Neither side
// ever blocks or retries.

#include <atomic>
#include <cstdint>

template <class Record>
class KV_Record_Handoff {
 public:
  explicit KV_Record_Handoff(const Record& initial) : copies{initial, initial, initial} {}
  KV_Record_Handoff(const KV_Record_Handoff&) = delete;
  KV_Record_Handoff& operator=(const KV_Record_Handoff&) = delete;

  // Writer side; callers serialise their writes among themselves.
  void publish(const Record& record) {
    copies[back] = record;
    back = waiting.exchange(back | kFresh, std::memory_order_acq_rel) & kIndex;
  }

  // Render side: the newest complete record, stable until the next call.
  const Record& acquire() {
    if (waiting.load(std::memory_order_relaxed) & kFresh)
      front = waiting.exchange(front, std::memory_order_acq_rel) & kIndex;
    return copies[front];
  }

 private:
  static constexpr uint32_t kIndex = 3;
  static constexpr uint32_t kFresh = 4;

  Record copies[3];
  uint32_t front = 0;  // the reader's copy
  uint32_t back = 1;   // the writer's copy
  std::atomic<uint32_t> waiting{2};
};
