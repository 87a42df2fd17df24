/*
 * Builds a curve in one of two record types and returns its bytes, so that callers need only the
 * size a component reports and not the type.
 */
#include "curve_sequence.h"

#include <cstring>

#include "sequence_record.h"
#include "sequence_shapes.h"

namespace kvpeers {
namespace {

template <class Record>
Record curve(unsigned slot) {
  Record record;
  build_hundred_segment_curve(record, slot);
  return record;
}

template <class Record>
std::vector<std::byte> image(const Record& record) {
  std::vector<std::byte> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

}  // namespace

std::vector<std::byte> hundred_segment_curve(unsigned slot, std::size_t record_size) {
  // The size alone decides the layout, so the two record types must differ in size to be told
  // apart.
  if (record_size == sizeof(_KV_Dorn_Bezier_Sequence)) return image(curve<_KV_Dorn_Bezier_Sequence>(slot));
  if (record_size == sizeof(_KV_Vix_Bezier_Sequence)) return image(curve<_KV_Vix_Bezier_Sequence>(slot));
  return {};
}

}  // namespace kvpeers
