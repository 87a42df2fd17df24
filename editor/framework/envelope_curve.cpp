/*
 * Edits a looped chain of Bezier segments and keeps its derived values in step. Handle beats
 * follow from the end points: set_curve_point recomputes them through lock_segment, and
 * set_control_point changes only the amplitude. Most edits go through these two setters, which
 * depend on the segment count, so the order in which a method changes the count and moves points
 * matters.
 */
#include "envelope_curve.h"

#include <algorithm>
#include <cmath>

namespace KV_WIDGET_NAMESPACE {

namespace {
// The handles' places along their segment, as single-precision factors.
constexpr float kFirstThird = 0.33333334f;
constexpr float kSecondThird = 0.6666667f;
constexpr float kLowestDivision = 0.25f;
constexpr float kHighestDivision = 16.0f;
}  // namespace

float checked_beat_division(float division) {
  // NaN fails both comparisons and so ends up as 1.0 too.
  return division >= kLowestDivision && division <= kHighestDivision ? division : 1.0f;
}

EnvelopeCurve::EnvelopeCurve() {
  // Set before any point, because set_curve_point uses the count to find the loop's end.
  n_ = 2;
  for (unsigned i = 0; i <= 2; ++i) set_curve_point(i, static_cast<float>(i), 0.0f);
  for (unsigned j = 0; j < 4; ++j) set_control_point(j, 0.0f, 0.0f);
}

void EnvelopeCurve::lock_segment(unsigned i) {
  // The span in single precision and single-precision sums, so that the
  // locks match those the effect's records were always made from.
  float start = static_cast<float>(points_[i].x);
  // A segment from beat 1 to beat 4 has span 3 and locks its handles at beats 2 and 3.
  float span = static_cast<float>(points_[i + 1].x) - start;
  locks_[2 * i] = start + kFirstThird * span;
  locks_[2 * i + 1] = start + kSecondThird * span;
  handles_[2 * i].x = locks_[2 * i];
  handles_[2 * i + 1].x = locks_[2 * i + 1];
}

void EnvelopeCurve::set_curve_point(unsigned i, float beat, float amplitude) {
  points_[i] = NSMakePoint(beat, amplitude);
  // Moving point 0 re-locks nothing, so a caller that changes its beat must set point 1
  // afterwards. For the last point there is no following segment, and at 100 segments its end
  // would lie outside the array.
  if (i > 0) {
    lock_segment(i - 1);
    if (i < n_) lock_segment(i);
  }
  if (i == 0) points_[n_].y = amplitude;
  if (i == n_ && n_ > 0) points_[0].y = amplitude;
}

void EnvelopeCurve::set_control_point(unsigned j, float, float amplitude) {
  handles_[j] = NSMakePoint(locks_[j], amplitude);
}

void EnvelopeCurve::set_number_of_segments(unsigned n) {
  n_ = std::clamp(n, kMinSegments, kMaxSegments);
  points_[n_].y = points_[0].y;
}

bool EnvelopeCurve::add_segment_to_end() {
  if (n_ + 1 > kMaxSegments) return false;
  float step = 1.0f / division_;
  float end = static_cast<float>(points_[n_].x);
  set_control_point(2 * n_, end + kFirstThird * step, 0.0f);
  set_control_point(2 * n_ + 1, end + kSecondThird * step, 0.0f);
  // The count is still the old one, so this call locks the new segment but does not mirror the
  // amplitude; point 0's is therefore passed in. At division 4, an end at beat 2 gains a point at
  // 2.25.
  set_curve_point(n_ + 1, end + step, static_cast<float>(points_[0].y));
  n_ += 1;
  return true;
}

bool EnvelopeCurve::remove_last_segment() {
  if (n_ < kMinSegments + 1) return false;
  // Lowered first, so that set_curve_point treats the point as the loop's end.
  n_ -= 1;
  set_curve_point(n_, static_cast<float>(points_[n_].x), static_cast<float>(points_[0].y));
  return true;
}

bool EnvelopeCurve::snap_point(unsigned i) {
  if (i < 1 || i > n_) return false;
  // At division 4, beat 0.6 is 2.4 steps, rounds to 2 and lands on 0.5.
  float beat = std::nearbyint(static_cast<float>(points_[i].x) * division_) / division_;  // ties to even
  float lo = beat - kNeighbourGap, hi = beat + kNeighbourGap;
  bool clear = lo > points_[i - 1].x && (i == n_ || hi < points_[i + 1].x);
  if (clear) set_curve_point(i, beat, static_cast<float>(points_[i].y));
  return clear;
}

bool EnvelopeCurve::set_beat_snap_division(float v) {
  if (!(v > 0) || !std::isfinite(v)) return false;
  float old = division_;
  division_ = 0.25f * v;  // "Whole" (1) is one step per 4 beats
  // Step numbers are preserved: going from division 4 to 1 gives ratio 4, and a point at beat 2,
  // step 8, moves to beat 8, still step 8.
  float ratio = old / division_;
  for (unsigned i = 0; i <= n_; ++i)
    set_curve_point(i, static_cast<float>(points_[i].x) * ratio, static_cast<float>(points_[i].y));
  for (unsigned j = 0; j < 2 * n_; ++j)
    set_control_point(j, static_cast<float>(handles_[j].x) * ratio, static_cast<float>(handles_[j].y));
  return true;
}

void EnvelopeCurve::replace(unsigned n, float division, const std::array<NSPoint, kPoints>& points,
                            const std::array<NSPoint, kHandles>& handles, const std::array<float, kHandles>& locks) {
  n_ = std::clamp(n, kMinSegments, kMaxSegments);
  division_ = division;
  points_ = points;
  handles_ = handles;
  locks_ = locks;
  for (unsigned i = 0; i < n_; ++i) lock_segment(i);
}

void EnvelopeCurve::set_single_segment(NSPoint p0, NSPoint k1, NSPoint k2, NSPoint p3) {
  auto mid = [](NSPoint a, NSPoint b) { return NSMakePoint((a.x + b.x) / 2, (a.y + b.y) / 2); };
  // Repeated midpoints split the curve at its middle: amplitudes 0, 1, 1, 0 give a = 0.5, ab =
  // 0.75 and middle = 0.75.
  NSPoint a = mid(p0, k1), b = mid(k1, k2), c = mid(k2, p3);
  NSPoint ab = mid(a, b), bc = mid(b, c);
  NSPoint middle = mid(ab, bc);
  n_ = kMinSegments;
  set_curve_point(0, static_cast<float>(p0.x), static_cast<float>(p0.y));
  set_curve_point(1, static_cast<float>(middle.x), static_cast<float>(middle.y));
  set_curve_point(2, static_cast<float>(p3.x), static_cast<float>(p3.y));
  // Points come first because they fix the locked beats; from these handles only the amplitudes
  // are kept.
  const NSPoint handles[] = {a, ab, bc, c};
  for (unsigned j = 0; j < 4; ++j)
    set_control_point(j, static_cast<float>(handles[j].x), static_cast<float>(handles[j].y));
}

}  // namespace KV_WIDGET_NAMESPACE
