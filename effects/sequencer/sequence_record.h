#pragma once
// The sequence records: one tempo-synchronised envelope of up to 100 cubic
// segments laid end to end along the beat axis, looping every
// sequence_duration beats. Records cross the plug-in boundary as their memory
// image (native byte order) and are saved with every 32-bit word big-endian.
//
// Dorn and Pell carry the 6020-byte record with the level cubic in absolute
// beats (segment_P..segment_S); VixV2 carries the 4420-byte record without it.
// Everything here is written once for both layouts.

#include <cstddef>
#include <cstdint>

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
void init_sequence_header(Record& record);

// Writes the default sequence: two one-beat segments at level 0. Dorn's layout
// also gets its derived cubic for all 100 entries.
template <class Record>
void init_sequence_record(Record& record);

// Derives segment_P..segment_S from segment_C, segment_D and segment_E..H.
void derive_level_cubic(_KV_Dorn_Bezier_Sequence& record);

// The saved form: every 32-bit word of the record big-endian, floats by bit
// pattern. out holds sizeof(Record) bytes.
template <class Record>
void sequence_record_to_big_endian(const Record& record, uint8_t* out);

// Replaces record by the one read from sizeof(Record) bytes of saved form; word
// 0 is ignored and needs_update becomes -1. The record is written in one step.
template <class Record>
void sequence_record_from_big_endian(const uint8_t* in, Record& record);

// The segment count the evaluator uses: 0 acts as 1, anything above 100 as 100.
template <class Record>
unsigned segments_in_use(const Record& record);

// True when evaluating the record can only give finite levels from the fields
// it reads: a finite positive sequence_duration and finite running_sum_duration,
// segment_D, one_over_C and segment_E..H in every entry in use.
template <class Record>
bool sequence_record_is_playable(const Record& record);
