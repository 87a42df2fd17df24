#include "curve_sequence.h"

#include <cmath>
#include <cstring>

#include "sequence_record.h"

namespace kvpeers {
namespace {

template <class Record>
Record curve_record(unsigned slot) {
  Record record;
  init_sequence_header(record);
  init_sequence_record(record);
  record.number_of_segments = kMaxSegments;
  const float length = 0.0625f;
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    const float y0 = 0.5f + 0.5f * std::sin(0.37f * float(i + slot));
    const float y3 = 0.5f + 0.5f * std::sin(0.37f * float(i + slot + 1));
    const float y1 = y0 + 0.2f, y2 = y3 - 0.2f;
    record.segment_duration[i] = length;
    record.segment_C[i] = length;
    record.one_over_C[i] = 1.0f / length;
    record.segment_D[i] = length * float(i);
    record.running_sum_duration[i] = length * float(i + 1);
    record.segment_E[i] = y3 - 3.0f * y2 + 3.0f * y1 - y0;
    record.segment_F[i] = 3.0f * (y2 - 2.0f * y1 + y0);
    record.segment_G[i] = 3.0f * (y1 - y0);
    record.segment_H[i] = y0;
  }
  record.sequence_duration = length * kMaxSegments;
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
  if (record_size == sizeof(_KV_Dorn_Bezier_Sequence)) {
    auto record = curve_record<_KV_Dorn_Bezier_Sequence>(slot);
    derive_level_cubic(record);
    return image(record);
  }
  if (record_size == sizeof(_KV_Vix_Bezier_Sequence)) return image(curve_record<_KV_Vix_Bezier_Sequence>(slot));
  return {};
}

}  // namespace kvpeers
