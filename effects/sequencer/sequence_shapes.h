#pragma once
// Builds well-formed records from straight-line segments: segment i runs from
// level levels[i] to levels[i + 1] over durations[i] beats.

#include <cstddef>

template <class Record>
void build_linear_sequence(Record& record, const float* durations, const float* levels, size_t segments);

// A curve that keeps the evaluator busy: 100 cubic segments of a sixteenth of
// a beat each, between levels on a slow sine (shifted by `shift` segments),
// with s-shaped control points.
template <class Record>
void build_hundred_segment_curve(Record& record, unsigned shift);
