#pragma once
// Turns one sequence record into its envelope over a block of samples.

#include <cstdint>

// Fills envelope[0..frames-1] with the record's level at the beats
// beat_position + j * beats_per_sample, the beat wrapped to the loop. The block
// starts in the segment s with running_sum_duration[s-1] <= phase <
// running_sum_duration[s] (segment 0 when none matches) and moves on at most
// one segment per sample.
template <class Record>
void evaluate_sequence(const Record& record, double beat_position, float beats_per_sample, float* envelope,
                       uint32_t frames);
