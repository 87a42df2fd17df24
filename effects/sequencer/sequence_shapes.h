#pragma once
// Builds well-formed records from straight-line segments: segment i runs from
// level levels[i] to levels[i + 1] over durations[i] beats.

#include <cstddef>

template <class Record>
void build_linear_sequence(Record& record, const float* durations, const float* levels, size_t segments);
