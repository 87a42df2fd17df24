#pragma once
// The sequence as the envelope editor keeps it: end points, handles and the
// locked beats of the handles, with the rules every edit keeps (the handles
// at a third and two thirds of their segment, the loop's first and last
// amplitude equal, 2 to 100 segments, neighbours more than 0.001 beat apart).
// Plain data: it neither draws nor calls anyone back.
#include "widget_kit_namespace.h"

#include <Foundation/NSGeometry.h>
#include <array>

namespace KV_WIDGET_NAMESPACE {

class EnvelopeCurve {
 public:
  static constexpr unsigned kMaxSegments = 100;
  static constexpr unsigned kMinSegments = 2;
  static constexpr unsigned kPoints = kMaxSegments + 1;
  static constexpr unsigned kHandles = 2 * kMaxSegments;
  // The closest a dragged or snapped point may come to a neighbour, in beats.
  static constexpr float kNeighbourGap = 0.001f;

  // Two segments ending at beats 1 and 2, all amplitudes 0, division 4.
  EnvelopeCurve();

  unsigned number_of_segments() const { return n_; }
  NSPoint curve_point(unsigned i) const { return points_[i]; }
  NSPoint control_point(unsigned j) const { return handles_[j]; }
  float lock_control_point(unsigned j) const { return locks_[j]; }
  float beat_snap_division() const { return division_; }
  const std::array<NSPoint, kPoints>& curve_points() const { return points_; }
  const std::array<NSPoint, kHandles>& control_points() const { return handles_; }
  const std::array<float, kHandles>& lock_control_points() const { return locks_; }

  // Moves point i and re-locks the handles of the segments it ends; point 0
  // and point n share their amplitude. i must be below kPoints.
  void set_curve_point(unsigned i, float beat, float amplitude);
  // Handle j takes the amplitude; its beat is its locked beat (the beat given
  // is ignored). j must be below kHandles.
  void set_control_point(unsigned j, float beat, float amplitude);
  // Clamped into 2..100; point n takes point 0's amplitude.
  void set_number_of_segments(unsigned n);

  // One more segment of one snap step at the end (none past 100); false when refused.
  bool add_segment_to_end();
  // Drops the last segment (none below 2); false when refused.
  bool remove_last_segment();
  // Moves point i (1..n) to the nearest grid beat unless that comes within
  // 0.001 beat of a neighbour; false when it stayed.
  bool snap_point(unsigned i);
  // Stores v / 4 steps per beat and rescales the whole curve in time so that
  // it keeps its place on the grid. A division that is not a positive finite
  // number is refused (false).
  bool set_beat_snap_division(float v);
  // Stores a division read from a record or a paste, without rescaling.
  void store_beat_snap_division(float division) { division_ = division; }

  // Replaces everything at once (a paste), then re-locks every handle from
  // the points as the setters do.
  void replace(unsigned n, float division, const std::array<NSPoint, kPoints>& points,
               const std::array<NSPoint, kHandles>& handles, const std::array<float, kHandles>& locks);
  // Makes the curve the one Bezier segment from p0 to p3 with handles k1 and
  // k2, split at t = 1/2 into the two segments the curve needs at least, so
  // that no segment of zero width appears.
  void set_single_segment(NSPoint p0, NSPoint k1, NSPoint k2, NSPoint p3);

 private:
  void lock_segment(unsigned i);

  std::array<NSPoint, kPoints> points_{};
  std::array<NSPoint, kHandles> handles_{};
  std::array<float, kHandles> locks_{};
  unsigned n_ = 0;
  float division_ = 4.0f;
};

// A beat division read from outside: one outside 0.25 .. 16 steps per beat,
// or not a number, becomes 1.0.
float checked_beat_division(float division);

}  // namespace KV_WIDGET_NAMESPACE
