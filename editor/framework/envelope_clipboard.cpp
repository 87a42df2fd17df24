/*
 * Carries a whole EnvelopeCurve over a named pasteboard as an archived dictionary. Copying builds
 * the dictionary with item() and archives it; pasting unarchives it and hands it to read(), which
 * checks the entries, builds the new curve on a copy and tries a record export before the caller's
 * curve is assigned. No state is kept between calls, so both directions agree only through the key
 * strings and block sizes.
 */
#include "envelope_clipboard.h"

#include "envelope_record.h"

#include <AppKit/NSPasteboard.h>
#include <Foundation/NSArchiver.h>
#include <Foundation/NSData.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSNumber.h>

#include <cmath>
#include <cstring>

namespace KV_WIDGET_NAMESPACE {

namespace {
// These strings are part of the exchanged format: with one of them respelled, curves no longer
// pass to or from an editor built with the old spelling.
const char* const kPasteboardName = "KV Beizer Curve Pasteboard";
const char* const kPasteboardType = "BezierCurvePBType";
const char* const kNumberOfSegments = "Number of Segments";
const char* const kBeatSnapDivision = "Beat Snap Division";
const char* const kCurvePoints = "Curve Points";
const char* const kControlPoints = "Control Points";
const char* const kLockControlPoints = "Lock Control Points";

// Flattens the points into x, y pairs, so that point 3 lands in values 6 and 7 whatever the layout
// of NSPoint.
template <size_t N>
std::shared_ptr<NSData> pointData(const std::array<NSPoint, N>& points) {
  std::array<double, 2 * N> values;
  for (size_t i = 0; i < N; ++i) {
    values[2 * i] = points[i].x;
    values[2 * i + 1] = points[i].y;
  }
  return NSData::dataWithBytes(values.data(), sizeof values);
}

// The points in data of exactly their size, all finite; false otherwise.
template <size_t N>
bool readPoints(const NSData* data, std::array<NSPoint, N>& points) {
  std::array<double, 2 * N> values;
  if (!data || data->length() != sizeof values) return false;
  std::memcpy(values.data(), data->bytes(), sizeof values);
  for (size_t i = 0; i < N; ++i) {
    points[i] = NSMakePoint(values[2 * i], values[2 * i + 1]);
    // By now points is partly overwritten, so a caller must discard it when the answer is false.
    if (!std::isfinite(values[2 * i]) || !std::isfinite(values[2 * i + 1])) return false;
  }
  return true;
}

bool readLocks(const NSData* data, std::array<float, EnvelopeCurve::kHandles>& locks) {
  if (!data || data->length() != sizeof locks) return false;
  std::memcpy(locks.data(), data->bytes(), sizeof locks);
  for (float lock : locks)
    if (!std::isfinite(lock)) return false;
  return true;
}

bool refuse() {
  NSLog("Error: Bad data format on segment import.");
  return false;
}

// A pasted curve is sent to the effect as a record, so it is taken only when
// the effects take that record. The rule reads only what both record layouts
// share (the 6020-byte one adds its level cubic), so the 4420-byte one stands
// for both.
bool exports_a_well_formed_record(const EnvelopeCurve& curve) {
  // The export raises the counter it finds in the record, so the header has to be set up first.
  _KV_Vix_Bezier_Sequence record;
  init_sequence_header(record);
  export_sequence_record(curve, record);
  return sequence_record_is_well_formed(record);
}
}  // namespace

// readPoints and readLocks take no other length, so a changed kMaxSegments would end the exchange
// with editors built before the change.
static_assert(EnvelopeClipboard::kCurvePointsBytes == 1616 && EnvelopeClipboard::kControlPointsBytes == 3200 &&
              EnvelopeClipboard::kLockControlPointsBytes == 800);

std::shared_ptr<NSMutableDictionary> EnvelopeClipboard::item(const EnvelopeCurve& curve) {
  auto item = std::make_shared<NSMutableDictionary>();
  item->setObject(NSNumber::numberWithInt(static_cast<int>(curve.number_of_segments())), kNumberOfSegments);
  item->setObject(NSNumber::numberWithFloat(curve.beat_snap_division()), kBeatSnapDivision);
  item->setObject(pointData(curve.curve_points()), kCurvePoints);
  item->setObject(pointData(curve.control_points()), kControlPoints);
  const auto& locks = curve.lock_control_points();
  item->setObject(NSData::dataWithBytes(locks.data(), sizeof locks), kLockControlPoints);
  return item;
}

bool EnvelopeClipboard::read(const NSDictionary* item, EnvelopeCurve& curve) {
  if (!item) return refuse();
  auto* count = item->objectForKeyOfClass<NSNumber>(kNumberOfSegments);
  auto* division = item->objectForKeyOfClass<NSNumber>(kBeatSnapDivision);
  std::array<NSPoint, EnvelopeCurve::kPoints> points;
  std::array<NSPoint, EnvelopeCurve::kHandles> handles;
  std::array<float, EnvelopeCurve::kHandles> locks;
  // A count that is NaN would fail both range comparisons further down and reach the cast to
  // unsigned, hence the finite check here.
  if (!count || !division || !std::isfinite(count->doubleValue()) ||
      !readPoints(item->objectForKeyOfClass<NSData>(kCurvePoints), points) ||
      !readPoints(item->objectForKeyOfClass<NSData>(kControlPoints), handles) ||
      !readLocks(item->objectForKeyOfClass<NSData>(kLockControlPoints), locks))
    return refuse();
  // Every change goes to this copy, so that a refusal after the trial export leaves the caller's
  // curve untouched.
  EnvelopeCurve pasted = curve;
  double segments = count->doubleValue();
  float steps = checked_beat_division(static_cast<float>(division->doubleValue()));
  if (segments < EnvelopeCurve::kMinSegments) {
    pasted.set_single_segment(points[0], handles[0], handles[1], points[1]);
    pasted.store_beat_snap_division(steps);
  } else {
    // Compared as a double before the cast, because converting a double too large for unsigned is
    // undefined. A count of 250 gives 100, and 2.7 gives 2.
    unsigned n = segments > EnvelopeCurve::kMaxSegments ? EnvelopeCurve::kMaxSegments : static_cast<unsigned>(segments);
    pasted.replace(n, steps, points, handles, locks);
  }
  if (!exports_a_well_formed_record(pasted)) return refuse();
  curve = pasted;
  return true;
}

bool EnvelopeClipboard::copy(const EnvelopeCurve& curve) {
  auto board = NSPasteboard::pasteboardWithName(kPasteboardName);
  if (!board) return false;
  board->declareTypes({kPasteboardType}, nullptr);
  // The temporary dictionary lives until this statement ends, so the raw pointer stays valid while
  // the archiver reads it.
  auto archive = NSArchiver::archivedDataWithRootObject(item(curve).get());
  return board->setData(archive.get(), kPasteboardType);
}

EnvelopeClipboard::Paste EnvelopeClipboard::paste(EnvelopeCurve& curve) {
  auto board = NSPasteboard::pasteboardWithName(kPasteboardName);
  if (!board || board->availableTypeFromArray({kPasteboardType}).empty()) return Paste::Nothing;
  auto data = board->dataForType(kPasteboardType);
  if (!data) return Paste::Nothing;
  auto object = NSUnarchiver::unarchiveObjectWithData(data.get());
  // An object of another class, or none at all, becomes a null pointer here, which read() logs and
  // refuses.
  return read(dynamic_cast<NSDictionary*>(object.get()), curve) ? Paste::Pasted : Paste::Refused;
}

}  // namespace KV_WIDGET_NAMESPACE
