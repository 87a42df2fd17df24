#include "sequence_evaluator.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sequence_record.h"

namespace {

// A level is a gain on its slot. Records from outside may hold any finite numbers, whose cubic
// reaches any level, infinity or NaN; the level is held within 20 dB of unity either way (past
// the -0.5 to 3 an editor draws and the extrapolations of drawn curves), NaN taken as 0, so that
// eight slots at full mix stay bounded.
constexpr float kLevelBound = 10.0f;

float bounded_level(float level) {
  if (level >= -kLevelBound) return level <= kLevelBound ? level : kLevelBound;
  return level < -kLevelBound ? -kLevelBound : 0.0f;  // neither above nor below: NaN
}

// Four levels at once, one SSE register on x86-64: the same bound lane by lane.
using Lanes = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Lanes bounded_level(Lanes level) {
#if defined(__SSE2__)
  // min then max keep a NaN (their second operand wins), which the ordered test takes to 0.
  const __m128 x = (__m128)level;
  const __m128 held = _mm_max_ps(_mm_set1_ps(-kLevelBound), _mm_min_ps(_mm_set1_ps(kLevelBound), x));
  return (Lanes)_mm_and_ps(held, _mm_cmpord_ps(x, x));
#else
  Lanes held = level > kLevelBound ? Lanes{} + kLevelBound : level;
  held = level < -kLevelBound ? Lanes{} - kLevelBound : held;
  return level == level ? held : Lanes{};  // NaN: 0
#endif
}

template <class Record>
unsigned segment_at(const Record& record, double phase, unsigned n) {
  // The search starts at 1 because segment 0 is the fallback, which also catches a negative phase.
  for (unsigned i = 1; i < n; ++i)
    if (static_cast<double>(record.running_sum_duration[i - 1]) <= phase &&
        phase < static_cast<double>(record.running_sum_duration[i]))
      return i;
  return 0;
}

// Samples up to `end` lie in one segment.
struct Run {
  uint32_t end;
  unsigned segment;
};

// Segment s's bounded level at a phase x (one float or four): t = (x - D) / C
// through one_over_C, then the level cubic in t.
template <class Record, class V>
[[gnu::always_inline]] inline V level_at(const Record& r, unsigned s, V x) {
  const V t = (x - r.segment_D[s]) * r.one_over_C[s];
  return bounded_level(((r.segment_E[s] * t + r.segment_F[s]) * t + r.segment_G[s]) * t + r.segment_H[s]);
}

// Turns the phases x[begin ...], as floats, into their segments' levels in
// place, run by run: four at a time, then one by one to the run's end.
template <class Record>
void shade_runs(const Record& r, float* x, uint32_t begin, const Run* runs, unsigned count) {
  for (unsigned k = 0; k < count; ++k) {
    const unsigned s = runs[k].segment;
    uint32_t j = begin;
    for (; j + 4 <= runs[k].end; j += 4) {
      Lanes v;
      std::memcpy(&v, x + j, sizeof v);
      v = level_at(r, s, v);
      std::memcpy(x + j, &v, sizeof v);
    }
    for (; j < runs[k].end; ++j) x[j] = level_at(r, s, x[j]);
    begin = runs[k].end;
  }
}

}  // namespace

// Two passes: the phase walk in double notes each sample's phase as a float
// and where each segment's run of samples ends; then each run's cubic goes
// over its samples four at a time. Every sample gets the operations of a
// walk that evaluates as it goes, in the same order.
template <class Record>
void evaluate_sequence(const Record& record, double beat_position, float beats_per_sample, float* envelope,
                       uint32_t frames) {
  const double duration = record.sequence_duration;
  double whole_loops;
  double phase = std::modf(beat_position / duration, &whole_loops) * duration;
  const unsigned n = segments_in_use(record);
  unsigned s = segment_at(record, phase, n);
  const double step = beats_per_sample;
  constexpr unsigned kRuns = 64;  // runs noted before they are shaded
  Run runs[kRuns];
  unsigned count = 0;
  uint32_t shaded = 0;
  double end = record.running_sum_duration[s];
  for (uint32_t j = 0; j < frames; ++j) {
    envelope[j] = static_cast<float>(phase);
    phase += step;
    // Written as a negated test so that a comparison with NaN also moves on.
    if (!(end >= phase)) {
      runs[count++] = {j + 1, s};
      if (++s >= n) {
        phase -= duration;
        s = 0;
      }
      end = record.running_sum_duration[s];
      if (count == kRuns) {
        shade_runs(record, envelope, shaded, runs, count);
        shaded = j + 1;
        count = 0;
      }
    }
  }
  runs[count++] = {frames, s};
  shade_runs(record, envelope, shaded, runs, count);
}

template void evaluate_sequence<_KV_Dorn_Bezier_Sequence>(const _KV_Dorn_Bezier_Sequence&, double, float, float*,
                                                          uint32_t);
template void evaluate_sequence<_KV_Vix_Bezier_Sequence>(const _KV_Vix_Bezier_Sequence&, double, float, float*,
                                                         uint32_t);
