// Arbitrary bytes as a pasted curve: the unarchiver and then the clipboard reader refuse them and
// leave the curve as it was, or the curve takes them and is one the effects accept: 2 to 100
// segments, and records exported from it that are well-formed in both layouts.
#include "envelope_clipboard.h"
#include "envelope_record.h"
#include "sequence_record.h"

#include <Foundation/Foundation.h>

#include <cstdio>
#include <cstdlib>

namespace {

using kv_fuzz_kit::EnvelopeCurve;

bool same_curve(const EnvelopeCurve& a, const EnvelopeCurve& b) {
  auto same_points = [](const auto& x, const auto& y) {
    return std::equal(x.begin(), x.end(), y.begin(), [](NSPoint p, NSPoint q) { return p.x == q.x && p.y == q.y; });
  };
  return a.number_of_segments() == b.number_of_segments() && a.beat_snap_division() == b.beat_snap_division() &&
         same_points(a.curve_points(), b.curve_points()) && same_points(a.control_points(), b.control_points()) &&
         a.lock_control_points() == b.lock_control_points();
}

template <class Record>
bool exports_a_well_formed_record(const EnvelopeCurve& curve) {
  Record record;
  init_sequence_record(record);
  kv_fuzz_kit::export_sequence_record(curve, record);
  return sequence_record_is_well_formed(record);
}

[[noreturn]] void fail(const char* message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", message);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto object = NSUnarchiver::unarchiveObjectWithBytes(data, size);
  const auto* item = dynamic_cast<const NSDictionary*>(object.get());
  if (!item) return 0;
  EnvelopeCurve curve;
  const EnvelopeCurve before = curve;
  if (!kv_fuzz_kit::EnvelopeClipboard::read(item, curve)) {
    if (!same_curve(curve, before)) fail("a refused paste changed the curve");
    return 0;
  }
  const unsigned n = curve.number_of_segments();
  if (n < EnvelopeCurve::kMinSegments || n > EnvelopeCurve::kMaxSegments)
    fail("a pasted curve has a segment count out of range");
  if (!exports_a_well_formed_record<_KV_Dorn_Bezier_Sequence>(curve) ||
      !exports_a_well_formed_record<_KV_Vix_Bezier_Sequence>(curve))
    fail("a pasted curve exports a record the effects refuse");
  return 0;
}
