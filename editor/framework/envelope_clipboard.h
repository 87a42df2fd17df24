#pragma once
// Whole curves copied and pasted between envelope views, also between the
// three editors and between processes: a dictionary archived onto the named
// pasteboard "KV Beizer Curve Pasteboard" under the type "BezierCurvePBType".
#include "envelope_curve.h"
#include "widget_kit_namespace.h"

#include <Foundation/NSDictionary.h>
#include <memory>

namespace KV_WIDGET_NAMESPACE {

class EnvelopeClipboard {
 public:
  // Every entry of the arrays travels, those beyond the segments in use too:
  // 101 points and 200 handles as pairs of doubles, 200 locked beats as
  // floats, native byte order.
  static constexpr size_t kCurvePointsBytes = EnvelopeCurve::kPoints * 2 * sizeof(double);
  static constexpr size_t kControlPointsBytes = EnvelopeCurve::kHandles * 2 * sizeof(double);
  static constexpr size_t kLockControlPointsBytes = EnvelopeCurve::kHandles * sizeof(float);

  // The dictionary of a curve: "Number of Segments", "Beat Snap Division",
  // "Curve Points", "Control Points", "Lock Control Points".
  static std::shared_ptr<NSMutableDictionary> item(const EnvelopeCurve& curve);
  // Replaces the curve from a dictionary: the count clamped into 2..100 (0
  // or 1 segment gives the first segment split in two), the division checked
  // (outside 0.25 .. 16 it becomes 1.0), the handles re-locked from the
  // points. A dictionary with a key missing, data of another size, values
  // that are not finite (or, in use, past any screen), or beats that do not
  // start at 0 and strictly increase is refused with "Error: Bad data format
  // on segment import.": false, and the curve stays as it was.
  static bool read(const NSDictionary* item, EnvelopeCurve& curve);

  // Puts the curve on the pasteboard; false when there is no pasteboard.
  static bool copy(const EnvelopeCurve& curve);
  // Replaces the curve from the pasteboard. Nothing: no pasteboard, or no
  // curve on it (nothing is logged). Refused: what is there is not a curve
  // dictionary (read() logs it).
  enum class Paste { Nothing, Refused, Pasted };
  static Paste paste(EnvelopeCurve& curve);
};

}  // namespace KV_WIDGET_NAMESPACE
