#pragma once
// The sequence records: one tempo-synchronised envelope of up to 100 cubic
// segments laid end to end along the beat axis, looping every
// sequence_duration beats. Records cross the plug-in boundary as their memory
// image (native byte order) and are saved with every 32-bit word big-endian.
//
// Dorn and Pell carry the 6020-byte record with the level cubic in absolute
// beats (segment_P..segment_S); VixV2 carries the 4420-byte record without it.
// Everything here is written once for both layouts, header only: the effects
// and the editors, which never link against each other, share it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

constexpr unsigned kMaxSegments = 100;

struct _KV_Dorn_Bezier_Sequence {
  int32_t needs_update;  // change counter for the editors; the engine never reads it
  uint32_t number_of_segments;
  float sequence_duration;                   // loop length in beats
  float running_sum_duration[kMaxSegments];  // beat at which segment i ends
  float segment_duration[kMaxSegments];
  // Segment i over t in [0, 1]: beat x(t) = ((A t + B) t + C) t + D and
  // level y(t) = ((E t + F) t + G) t + H.
  float segment_A[kMaxSegments];
  float segment_B[kMaxSegments];
  float segment_C[kMaxSegments];
  float segment_D[kMaxSegments];
  float segment_E[kMaxSegments];
  float segment_F[kMaxSegments];
  float segment_G[kMaxSegments];
  float segment_H[kMaxSegments];
  float one_over_C[kMaxSegments];
  // The same level as a cubic in the absolute beat x: ((P x + Q) x + R) x + S.
  float segment_P[kMaxSegments];
  float segment_Q[kMaxSegments];
  float segment_R[kMaxSegments];
  float segment_S[kMaxSegments];
  float segment_beat_division;  // the editor's beat grid
  uint32_t segment_file_version;
};
using _KV_Pell_Bezier_Sequence = _KV_Dorn_Bezier_Sequence;

struct _KV_Vix_Bezier_Sequence {
  int32_t needs_update;
  uint32_t number_of_segments;
  float sequence_duration;
  float running_sum_duration[kMaxSegments];
  float segment_duration[kMaxSegments];
  float segment_A[kMaxSegments];
  float segment_B[kMaxSegments];
  float segment_C[kMaxSegments];
  float segment_D[kMaxSegments];
  float segment_E[kMaxSegments];
  float segment_F[kMaxSegments];
  float segment_G[kMaxSegments];
  float segment_H[kMaxSegments];
  float one_over_C[kMaxSegments];
  float segment_beat_division;
  uint32_t segment_file_version;
};

static_assert(sizeof(_KV_Dorn_Bezier_Sequence) == 6020);
static_assert(sizeof(_KV_Vix_Bezier_Sequence) == 4420);

// needs_update of a record that has only its construction header, and of a
// record the engine wrote itself (the default, or a restored one).
constexpr int32_t kNeedsUpdateConstructed = -2;
constexpr int32_t kNeedsUpdateEngine = -1;

// Zero-fills the record and gives it the construction header: two segments of
// one beat, beat division 1.
template <class Record>
void init_sequence_header(Record& record) {
  std::memset(&record, 0, sizeof record);
  record.needs_update = kNeedsUpdateConstructed;
  record.number_of_segments = 2;
  record.segment_duration[0] = 1.0f;
  record.segment_duration[1] = 1.0f;
  record.segment_beat_division = 1.0f;
}

// Derives segment_P..segment_S of all 100 entries from segment_C, segment_D
// and segment_E..H: the level as a cubic in the absolute beat. 1/C, D/C, P
// and S in single precision, Q and R in double precision from those single
// values, as written.
inline void derive_level_cubic(_KV_Dorn_Bezier_Sequence& record) {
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

// Writes the default sequence: two one-beat segments at level 0. Dorn's layout
// also gets its derived cubic for all 100 entries.
template <class Record>
void init_sequence_record(Record& record) {
  record.needs_update = kNeedsUpdateEngine;
  record.number_of_segments = 2;
  record.sequence_duration = 2.0f;
  std::fill_n(record.running_sum_duration, kMaxSegments, 2.0f);
  record.running_sum_duration[0] = 1.0f;
  // Entries 6 and above keep whatever duration they held.
  record.segment_duration[0] = 1.0f;
  record.segment_duration[1] = 1.0f;
  std::fill_n(record.segment_duration + 2, 4, 0.0f);
  for (float* field : {record.segment_A, record.segment_B, record.segment_D, record.segment_E, record.segment_F,
                       record.segment_G, record.segment_H})
    std::fill_n(field, kMaxSegments, 0.0f);
  record.segment_D[1] = 1.0f;
  std::fill_n(record.segment_C, kMaxSegments, 1.0f);
  std::fill_n(record.one_over_C, kMaxSegments, 1.0f);
  if constexpr (std::is_same_v<Record, _KV_Dorn_Bezier_Sequence>) derive_level_cubic(record);
}

// The saved form: every 32-bit word of the record big-endian, floats by bit
// pattern. out holds sizeof(Record) bytes.
template <class Record>
void sequence_record_to_big_endian(const Record& record, uint8_t* out) {
  uint32_t words[sizeof(Record) / 4];
  std::memcpy(words, &record, sizeof record);
  for (size_t w = 0; w < std::size(words); ++w)
    for (unsigned b = 0; b < 4; ++b) out[4 * w + b] = static_cast<uint8_t>(words[w] >> (24 - 8 * b));
}

// Replaces record by the one read from sizeof(Record) bytes of saved form; word
// 0 is ignored and needs_update becomes -1. The record is written in one step.
template <class Record>
void sequence_record_from_big_endian(const uint8_t* in, Record& record) {
  uint32_t words[sizeof(Record) / 4];
  for (size_t w = 1; w < std::size(words); ++w) {
    const uint8_t* p = in + 4 * w;
    words[w] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  }
  const int32_t needs_update = kNeedsUpdateEngine;
  std::memcpy(&words[0], &needs_update, 4);
  std::memcpy(&record, words, sizeof record);
}

// The segment count the evaluator uses: 0 acts as 1, anything above 100 as 100.
template <class Record>
unsigned segments_in_use(const Record& record) {
  return std::clamp(record.number_of_segments, 1u, kMaxSegments);
}

// The four Bezier control points of segment i in the plane (beat, level), as
// the power form gives them and an editor reads them: P0 = (D, H), P1 = P0 +
// (C, G) / 3, P2 = P1 + (C + B, G + F) / 3, P3 = (A + B + C + D, E + F + G +
// H), in single precision.
struct KV_Segment_Points {
  float beat[4];
  float level[4];
};

template <class Record>
KV_Segment_Points segment_points(const Record& r, unsigned i) {
  constexpr float kThird = 0.33333334f;
  KV_Segment_Points p;
  p.beat[0] = r.segment_D[i];
  p.level[0] = r.segment_H[i];
  p.beat[1] = r.segment_D[i] + r.segment_C[i] * kThird;
  p.level[1] = r.segment_H[i] + r.segment_G[i] * kThird;
  p.beat[2] = p.beat[1] + (r.segment_C[i] + r.segment_B[i]) * kThird;
  p.level[2] = p.level[1] + (r.segment_G[i] + r.segment_F[i]) * kThird;
  p.beat[3] = r.segment_A[i] + r.segment_B[i] + r.segment_C[i] + r.segment_D[i];
  p.level[3] = r.segment_E[i] + r.segment_F[i] + r.segment_G[i] + r.segment_H[i];
  return p;
}

// The largest beat or level a well-formed record holds: far beyond any screen
// and any drawn curve, and small enough that every sum of its coefficients
// stays finite.
constexpr float kMaxRecordValue = 1.0e6f;

// The one rule by which the effects take a record (sequence property, saved
// state) and the editors show one (reading it back, pasting a curve), so that
// an editor never shows a curve other than the one its effect plays. Over the
// segments in use: the running sums rise from 0 to sequence_duration, every
// one_over_C is finite, every control point is finite and within
// kMaxRecordValue, the beat runs forward along every segment, the first
// segment starts at beat 0 and each later one after the one before.
template <class Record>
bool sequence_record_is_well_formed(const Record& r) {
  const unsigned n = segments_in_use(r);
  // Written so that NaN fails every comparison.
  auto within = [](float v) { return v >= -kMaxRecordValue && v <= kMaxRecordValue; };
  float sum = 0.0f, start = 0.0f;
  for (unsigned i = 0; i < n; ++i) {
    if (!(r.running_sum_duration[i] > sum && within(r.running_sum_duration[i]) && std::isfinite(r.one_over_C[i])))
      return false;
    sum = r.running_sum_duration[i];
    const KV_Segment_Points p = segment_points(r, i);
    for (unsigned k = 0; k < 4; ++k)
      if (!within(p.beat[k]) || !within(p.level[k])) return false;
    if (!(p.beat[0] <= p.beat[1] && p.beat[1] <= p.beat[2] && p.beat[2] <= p.beat[3] && p.beat[0] < p.beat[3]))
      return false;
    if (i == 0 ? p.beat[0] != 0.0f : !(p.beat[0] > start)) return false;
    start = p.beat[0];
  }
  return r.sequence_duration == sum;
}
