#pragma once
// The envelope and the sequence record: the record holds each segment as
// polynomial coefficients in the curve parameter t (beat x(t) = ((A t + B) t
// + C) t + D, amplitude y(t) = ((E t + F) t + G) t + H), the envelope holds
// end points and handles. Written once for every record layout that has
// these fields (the 4420-byte one, and the 6020-byte one, which adds its
// level cubic after the export).
#include "envelope_curve.h"
#include "widget_kit_namespace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sequence_record.h>

namespace KV_WIDGET_NAMESPACE {

// Fills the record from the curve and raises its change counter by one; the
// curve is not changed. Every C written is finite and positive, so that the
// effect's 1/C is too.
template <class Record>
void export_sequence_record(const EnvelopeCurve& curve, Record& r) {
  r.needs_update = static_cast<int32_t>(static_cast<uint32_t>(r.needs_update) + 1u);  // wraps, as a counter may
  unsigned n = curve.number_of_segments();
  r.number_of_segments = n;
  auto f = [](double v) { return static_cast<float>(v); };
  for (unsigned i = 0; i < n; ++i) {
    NSPoint p0 = curve.curve_point(i), k1 = curve.control_point(2 * i), k2 = curve.control_point(2 * i + 1),
            p3 = curve.curve_point(i + 1);
    float x0 = f(p0.x), y0 = f(p0.y), c1x = f(k1.x), c1y = f(k1.y), c2x = f(k2.x), c2y = f(k2.y), x3 = f(p3.x),
          y3 = f(p3.y);
    float c = 3 * (c1x - x0);
    r.segment_A[i] = x3 - 3 * (c2x - c1x) - x0;
    r.segment_B[i] = 3 * (c2x - 2 * c1x + x0);
    // The editor keeps every segment wider than its gap; this only guards
    // against a curve that never passed its edits.
    r.segment_C[i] = std::isfinite(c) && c > 0 ? c : EnvelopeCurve::kNeighbourGap;
    r.segment_D[i] = x0;
    r.segment_E[i] = y3 - 3 * (c2y - c1y) - y0;
    r.segment_F[i] = 3 * (c2y - 2 * c1y + y0);
    r.segment_G[i] = 3 * (c1y - y0);
    r.segment_H[i] = y0;
    r.segment_duration[i] = r.segment_A[i] + r.segment_B[i] + r.segment_C[i];
  }
  for (unsigned i = n; i < EnvelopeCurve::kMaxSegments; ++i) {
    r.segment_duration[i] = 1.0f;
    r.segment_C[i] = 1.0f;
    r.segment_A[i] = r.segment_B[i] = r.segment_D[i] = 0.0f;
    r.segment_E[i] = r.segment_F[i] = r.segment_G[i] = r.segment_H[i] = 0.0f;
  }
  r.sequence_duration = 0.0f;
  for (unsigned i = 0; i < n; ++i) {
    r.sequence_duration += r.segment_duration[i];
    r.running_sum_duration[i] = r.sequence_duration;
    r.one_over_C[i] = 1.0f / r.segment_C[i];
  }
  r.segment_beat_division = curve.beat_snap_division();
  r.segment_file_version = 1;
}

// Replaces the curve from the record: the segment count clamped into 2..100
// (a record of 0 or 1 segment gives its first segment split in two), the
// division checked (outside 0.25 .. 16 it becomes 1.0), the curve not
// rescaled. A record the effects refuse (sequence_record_is_well_formed) is
// refused here too: false, and the curve stays as it was.
template <class Record>
bool import_sequence_record(const Record& r, EnvelopeCurve& curve) {
  if (!sequence_record_is_well_formed(r)) return false;
  auto point = [](const KV_Segment_Points& p, unsigned k) { return NSMakePoint(p.beat[k], p.level[k]); };
  if (r.number_of_segments < EnvelopeCurve::kMinSegments) {
    const KV_Segment_Points p = segment_points(r, 0);
    curve.set_single_segment(point(p, 0), point(p, 1), point(p, 2), point(p, 3));
  } else {
    unsigned n = std::min(r.number_of_segments, EnvelopeCurve::kMaxSegments);
    curve.set_number_of_segments(n);
    for (unsigned i = 0; i < n; ++i) {
      const KV_Segment_Points p = segment_points(r, i);
      curve.set_curve_point(i, p.beat[0], p.level[0]);
      curve.set_control_point(2 * i, p.beat[1], p.level[1]);
      curve.set_control_point(2 * i + 1, p.beat[2], p.level[2]);
      curve.set_curve_point(i + 1, p.beat[3], p.level[3]);
    }
  }
  curve.store_beat_snap_division(checked_beat_division(r.segment_beat_division));
  return true;
}

}  // namespace KV_WIDGET_NAMESPACE
