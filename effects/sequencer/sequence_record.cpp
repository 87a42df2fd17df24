/*
 * Builds, converts and checks sequence records of both layouts. Conversion passes through a local
 * array of 32-bit words, so floats travel as bit patterns and a record is replaced only once the
 * whole array is filled. Restored values are taken as they come: segments_in_use bounds the count
 * and sequence_record_is_playable tests the values the evaluator relies on.
 */
#include "sequence_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

bool all_finite(const float* values, unsigned n) {
  return std::all_of(values, values + n, [](float v) { return std::isfinite(v); });
}

uint32_t load_big_endian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void store_big_endian(uint32_t word, uint8_t* p) {
  p[0] = static_cast<uint8_t>(word >> 24);
  p[1] = static_cast<uint8_t>(word >> 16);
  p[2] = static_cast<uint8_t>(word >> 8);
  p[3] = static_cast<uint8_t>(word);
}

}  // namespace

// sequence_duration stays 0 here, so a record with only this header does not pass
// sequence_record_is_playable.
template <class Record>
void init_sequence_header(Record& record) {
  std::memset(&record, 0, sizeof record);
  record.needs_update = kNeedsUpdateConstructed;
  record.number_of_segments = 2;
  record.segment_duration[0] = 1.0f;
  record.segment_duration[1] = 1.0f;
  record.segment_beat_division = 1.0f;
}

// Leaves segment_beat_division and segment_file_version as they were, so memory that was never
// initialised needs init_sequence_header first.
template <class Record>
void init_sequence_record(Record& record) {
  record.needs_update = kNeedsUpdateEngine;
  record.number_of_segments = 2;
  record.sequence_duration = 2.0f;
  // Segment 0 ends at beat 1; the other entries, unused ones included, hold the loop end at beat
  // 2.
  std::fill_n(record.running_sum_duration, kMaxSegments, 2.0f);
  record.running_sum_duration[0] = 1.0f;
  // Entries 6 and above keep whatever duration they held.
  record.segment_duration[0] = 1.0f;
  record.segment_duration[1] = 1.0f;
  std::fill_n(record.segment_duration + 2, 4, 0.0f);
  for (float* field : {record.segment_A, record.segment_B, record.segment_D, record.segment_E, record.segment_F,
                       record.segment_G, record.segment_H})
    std::fill_n(field, kMaxSegments, 0.0f);
  // The second segment starts at beat 1. With C and its inverse at 1, t is simply the beat minus
  // D.
  record.segment_D[1] = 1.0f;
  std::fill_n(record.segment_C, kMaxSegments, 1.0f);
  std::fill_n(record.one_over_C, kMaxSegments, 1.0f);
  // The VixV2 layout has no segment_P..segment_S, so the call must be discarded at compile time.
  if constexpr (std::is_same_v<Record, _KV_Dorn_Bezier_Sequence>) derive_level_cubic(record);
}

// Substitutes t = (x - D) / C into the level cubic and collects powers of x. With C = 2, D = 2, F
// = 1 and E, G, H at 0, the level (x / 2 - 1) squared gives P = 0, Q = 0.25, R = -1, S = 1. C must
// be nonzero in all 100 entries, since unused ones are divided too. P and S are computed in float,
// Q and R through double; changing that can alter the stored bits.
void derive_level_cubic(_KV_Dorn_Bezier_Sequence& record) {
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    const float c = record.segment_C[i];
    const float inv = 1.0f / c;
    const float d = record.segment_D[i] / c;
    const float E = record.segment_E[i], F = record.segment_F[i], G = record.segment_G[i], H = record.segment_H[i];
    const double inv_d = inv, d_d = d, E_d = E, F_d = F, G_d = G;
    record.segment_P[i] = inv * inv * inv * E;
    record.segment_Q[i] = static_cast<float>(inv_d * inv_d * (F_d - 3.0 * E_d * d_d));
    record.segment_R[i] = static_cast<float>(inv_d * (3.0 * E_d * d_d * d_d + G_d - 2.0 * F_d * d_d));
    record.segment_S[i] = d * d * F - d * d * d * E - d * G + H;
  }
}

template <class Record>
void sequence_record_to_big_endian(const Record& record, uint8_t* out) {
  // Both layouts are whole numbers of words, 1505 and 1105, so the copy fills the array exactly.
  uint32_t words[sizeof(Record) / 4];
  std::memcpy(words, &record, sizeof record);
  for (size_t w = 0; w < std::size(words); ++w) store_big_endian(words[w], out + 4 * w);
}

template <class Record>
void sequence_record_from_big_endian(const uint8_t* in, Record& record) {
  uint32_t words[sizeof(Record) / 4];
  // Starts at word 1 because word 0, the change counter, is set below instead of being loaded.
  for (size_t w = 1; w < std::size(words); ++w) words[w] = load_big_endian(in + 4 * w);
  const int32_t needs_update = kNeedsUpdateEngine;
  std::memcpy(&words[0], &needs_update, 4);
  std::memcpy(&record, words, sizeof record);
}

// The clamp keeps segment indices inside the arrays whatever count a record carries: 250 acts as
// 100.
template <class Record>
unsigned segments_in_use(const Record& record) {
  return std::clamp(record.number_of_segments, 1u, kMaxSegments);
}

template <class Record>
bool sequence_record_is_playable(const Record& record) {
  const float duration = record.sequence_duration;
  // The evaluator divides the beat position by this duration, so zero is refused along with
  // negative, infinite and NaN values.
  if (!(std::isfinite(duration) && duration > 0.0f)) return false;
  const unsigned n = segments_in_use(record);
  for (const float* field : {record.running_sum_duration, record.segment_D, record.one_over_C, record.segment_E,
                             record.segment_F, record.segment_G, record.segment_H})
    if (!all_finite(field, n)) return false;
  return true;
}

// The template bodies are visible only in this file, so each one is instantiated here for both
// layouts. A new template shared with other files needs its own line in the macro.
#define KV_INSTANTIATE_SEQUENCE_RECORD(Record)                                    \
  template void init_sequence_header<Record>(Record&);                            \
  template void init_sequence_record<Record>(Record&);                            \
  template void sequence_record_to_big_endian<Record>(const Record&, uint8_t*);   \
  template void sequence_record_from_big_endian<Record>(const uint8_t*, Record&); \
  template unsigned segments_in_use<Record>(const Record&);                       \
  template bool sequence_record_is_playable<Record>(const Record&);

KV_INSTANTIATE_SEQUENCE_RECORD(_KV_Dorn_Bezier_Sequence)
KV_INSTANTIATE_SEQUENCE_RECORD(_KV_Vix_Bezier_Sequence)
