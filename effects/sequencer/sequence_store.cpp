/*
 * Keeps each sequence in two places: the live record, which other threads read and write under
 * writer_mutex, and the copies in its handoff, from which the render thread reads. Property writes
 * and restored states meet in commit, which checks a record before it replaces both. A flag per
 * slot remembers whether it holds a record of its own, so that the first Initialize and later
 * restores know where the default belongs.
 */
#include "sequence_store.h"

#include <cstring>

#include "sequence_record.h"

namespace {

// Every word but needs_update as the constructor leaves it.
template <class Record>
bool is_construction_header(const Record& record) {
  Record header;
  init_sequence_header(header);
  // A restored record has -1 here and a fresh header -2, so this word is evened out first. The
  // rest can be compared as bytes because the record is all 32-bit words without padding.
  header.needs_update = record.needs_update;
  return std::memcmp(&header, &record, sizeof record) == 0;
}

}  // namespace

template <class Record>
KV_Sequence_Store<Record>::KV_Sequence_Store() {
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    init_sequence_header(live[k]);
    handoffs[k] = std::make_unique<KV_Record_Handoff<Record>>(live[k]);
  }
}

template <class Record>
void KV_Sequence_Store<Record>::write_defaults_where_unset() {
  std::lock_guard lock(writer_mutex);
  defaults_written = true;
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    if (set_since_construction[k]) continue;
    init_sequence_record(live[k]);
    handoffs[k]->publish(live[k]);
  }
}

template <class Record>
bool KV_Sequence_Store<Record>::set(unsigned slot, const void* data, size_t size) {
  if (slot >= kSequenceCount || data == nullptr || size < sizeof(Record)) return false;
  Record record;
  std::memcpy(&record, data, sizeof record);
  return commit(slot, record);
}

template <class Record>
void KV_Sequence_Store<Record>::get(unsigned slot, Record& out) const {
  std::lock_guard lock(writer_mutex);
  out = live[slot];
}

template <class Record>
void KV_Sequence_Store<Record>::save(unsigned slot, uint8_t* out) const {
  std::lock_guard lock(writer_mutex);
  sequence_record_to_big_endian(live[slot], out);
}

template <class Record>
bool KV_Sequence_Store<Record>::restore(unsigned slot, const void* data, size_t size) {
  if (slot >= kSequenceCount || data == nullptr || size < sizeof(Record)) return false;
  Record record;
  sequence_record_from_big_endian(static_cast<const uint8_t*>(data), record);
  // Must come before commit: a bare header has running_sum_duration[0] = 0, which the test for
  // rising sums refuses.
  if (is_construction_header(record)) return forget(slot);
  return commit(slot, record);
}

template <class Record>
bool KV_Sequence_Store<Record>::forget(unsigned slot) {
  std::lock_guard lock(writer_mutex);
  init_sequence_header(live[slot]);
  live[slot].needs_update = kNeedsUpdateEngine;
  set_since_construction[slot] = false;
  // Until the defaults are written nothing is published here; write_defaults_where_unset does it
  // later, since the flag is now false.
  if (defaults_written) {
    init_sequence_record(live[slot]);
    handoffs[slot]->publish(live[slot]);
  }
  return true;
}

template <class Record>
bool KV_Sequence_Store<Record>::commit(unsigned slot, const Record& record) {
  // Needs no lock: the record is still the caller's private copy.
  if (!sequence_record_is_well_formed(record)) return false;
  std::lock_guard lock(writer_mutex);
  live[slot] = record;
  set_since_construction[slot] = true;
  handoffs[slot]->publish(record);
  return true;
}

template class KV_Sequence_Store<_KV_Dorn_Bezier_Sequence>;
template class KV_Sequence_Store<_KV_Vix_Bezier_Sequence>;
