#pragma once
// Builds well-formed records: from straight-line segments, and a curve that
// keeps the evaluator busy. Header only, with the records themselves.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "sequence_record.h"

// Segment i runs from level levels[i] to levels[i + 1] over durations[i]
// beats (1 to 100 segments).
template <class Record>
void build_linear_sequence(Record& record, const float* durations, const float* levels, size_t segments) {
  const unsigned n = static_cast<unsigned>(std::clamp<size_t>(segments, 1, kMaxSegments));
  init_sequence_record(record);
  record.number_of_segments = n;
  // Unused entries keep the shape the editors give them: a flat unit segment.
  std::fill_n(record.segment_duration, kMaxSegments, 1.0f);
  float start = 0.0f;
  for (unsigned i = 0; i < n; ++i) {
    const float length = durations[i];
    record.segment_duration[i] = length;
    record.segment_C[i] = length;
    record.one_over_C[i] = 1.0f / length;
    record.segment_D[i] = start;
    record.segment_G[i] = levels[i + 1] - levels[i];
    record.segment_H[i] = levels[i];
    start += length;
    record.running_sum_duration[i] = start;
  }
  std::fill(record.running_sum_duration + n, record.running_sum_duration + kMaxSegments, start);
  record.sequence_duration = start;
  if constexpr (std::is_same_v<Record, _KV_Dorn_Bezier_Sequence>) derive_level_cubic(record);
}

// 100 cubic segments of a sixteenth of a beat each, between levels on a slow
// sine (shifted by `shift` segments), with s-shaped control points.
template <class Record>
void build_hundred_segment_curve(Record& record, unsigned shift) {
  init_sequence_header(record);
  init_sequence_record(record);
  record.number_of_segments = kMaxSegments;
  const float length = 0.0625f;
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    const float y0 = 0.5f + 0.5f * std::sin(0.37f * float(i + shift));
    const float y3 = 0.5f + 0.5f * std::sin(0.37f * float(i + shift + 1));
    const float y1 = y0 + 0.2f, y2 = y3 - 0.2f;
    record.segment_duration[i] = length;
    record.segment_C[i] = length;
    record.one_over_C[i] = 1.0f / length;
    record.segment_D[i] = length * float(i);
    record.running_sum_duration[i] = length * float(i + 1);
    record.segment_E[i] = y3 - 3.0f * y2 + 3.0f * y1 - y0;
    record.segment_F[i] = 3.0f * (y2 - 2.0f * y1 + y0);
    record.segment_G[i] = 3.0f * (y1 - y0);
    record.segment_H[i] = y0;
  }
  record.sequence_duration = length * kMaxSegments;
  if constexpr (std::is_same_v<Record, _KV_Dorn_Bezier_Sequence>) derive_level_cubic(record);
}
