/*
 * Evaluates a sequence record sample by sample. The beat is wrapped into the loop and the starting
 * segment searched for once per block; after that the phase advances by a fixed step and the
 * segment index follows it. Time within a segment is taken as linear in the beat, so segment_A and
 * segment_B play no part.
 */
#include "sequence_evaluator.h"

#include <cmath>

#include "sequence_record.h"

namespace {

template <class Record>
unsigned segment_at(const Record& record, double phase, unsigned n) {
  // The search starts at 1 because segment 0 is the fallback, which also catches a negative phase.
  for (unsigned i = 1; i < n; ++i)
    if (static_cast<double>(record.running_sum_duration[i - 1]) <= phase &&
        phase < static_cast<double>(record.running_sum_duration[i]))
      return i;
  return 0;
}

}  // namespace

template <class Record>
void evaluate_sequence(const Record& record, double beat_position, float beats_per_sample, float* envelope,
                       uint32_t frames) {
  const double duration = record.sequence_duration;
  double whole_loops;
  // With a loop of 2 beats, beat 5.5 gives 2.75 loops, and the fraction 0.75 becomes phase 1.5.
  double phase = std::modf(beat_position / duration, &whole_loops) * duration;
  const unsigned n = segments_in_use(record);
  unsigned s = segment_at(record, phase, n);
  const double step = beats_per_sample;
  for (uint32_t j = 0; j < frames; ++j) {
    const float t = (static_cast<float>(phase) - record.segment_D[s]) * record.one_over_C[s];
    envelope[j] = ((record.segment_E[s] * t + record.segment_F[s]) * t + record.segment_G[s]) * t + record.segment_H[s];
    phase += step;
    // Written as a negated test so that a comparison with NaN also moves on.
    if (!(static_cast<double>(record.running_sum_duration[s]) >= phase)) {
      if (++s >= n) {
        // Subtracting the loop length keeps the overshoot: phase 2.01 in a 2-beat loop continues
        // at 0.01, not at 0.
        phase -= duration;
        s = 0;
      }
    }
  }
}

template void evaluate_sequence<_KV_Dorn_Bezier_Sequence>(const _KV_Dorn_Bezier_Sequence&, double, float, float*,
                                                          uint32_t);
template void evaluate_sequence<_KV_Vix_Bezier_Sequence>(const _KV_Vix_Bezier_Sequence&, double, float, float*,
                                                         uint32_t);
