#pragma once
// The eight live sequence records of a plug-in. Other threads set, read, save
// and restore them; the render thread reads the newest complete copy of each
// through a lock-free handoff.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "parameter_layout.h"
#include "record_handoff.h"

template <class Record>
class KV_Sequence_Store {
 public:
  KV_Sequence_Store();
  KV_Sequence_Store(const KV_Sequence_Store&) = delete;
  KV_Sequence_Store& operator=(const KV_Sequence_Store&) = delete;

  // The first Initialize: the default goes only into records that nothing has
  // set or restored since construction.
  void write_defaults_where_unset();

  // A record's memory image, as a sequence property carries it. Refused
  // (nothing changes) when shorter than the record or not well-formed.
  bool set(unsigned slot, const void* data, size_t size);
  void get(unsigned slot, Record& out) const;

  // The saved form: sizeof(Record) bytes, every word big-endian.
  void save(unsigned slot, uint8_t* out) const;
  // Refused like set; a restored record gets needs_update -1. A record that
  // holds only the construction header (a state saved before the first
  // Initialize) counts as one nothing has set: it becomes the default, at once
  // when the defaults were written already, else at the first Initialize.
  bool restore(unsigned slot, const void* data, size_t size);

  // Render thread only: the newest complete record of the slot.
  const Record& acquire(unsigned slot) { return handoffs[slot]->acquire(); }

 private:
  bool commit(unsigned slot, const Record& record);
  bool forget(unsigned slot);

  mutable std::mutex writer_mutex;  // serialises writers and readers; never taken by the render thread
  Record live[kSequenceCount];
  bool set_since_construction[kSequenceCount] = {};
  bool defaults_written = false;
  std::unique_ptr<KV_Record_Handoff<Record>> handoffs[kSequenceCount];
};
