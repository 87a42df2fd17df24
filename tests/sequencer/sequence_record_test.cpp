/*
 * Pins down the field offsets, default contents, derived level cubic and saved byte form of the
 * sequence record. Tests share no state; those that need a record fill a local one through
 * init_sequence_header, which sets the header and the first durations, through
 * init_sequence_record, which also fills the curve arrays, or through build_linear_sequence. The
 * inputs are chosen so that nearly every expected value is exact in binary, which is why plain
 * float equality is used.
 */
#include "sequence_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "sequence_shapes.h"

namespace {

using Dorn = _KV_Dorn_Bezier_Sequence;
using Vix = _KV_Vix_Bezier_Sequence;

std::vector<uint8_t> big_endian(const Dorn& record) {
  // The saved form takes as many bytes as the record does in memory, so its size is also the
  // buffer size.
  std::vector<uint8_t> bytes(sizeof record);
  sequence_record_to_big_endian(record, bytes.data());
  return bytes;
}

TEST(SequenceRecord, FieldOffsetsOfBothLayouts) {
  EXPECT_EQ(offsetof(Dorn, number_of_segments), 4u);
  // Each array holds 100 four-byte values, so neighbouring arrays start 400 bytes apart: 12, 412,
  // 812. segment_D is the fourth from segment_A, at 812 + 3 * 400 = 2012.
  EXPECT_EQ(offsetof(Dorn, sequence_duration), 8u);
  EXPECT_EQ(offsetof(Dorn, running_sum_duration), 12u);
  EXPECT_EQ(offsetof(Dorn, segment_duration), 412u);
  EXPECT_EQ(offsetof(Dorn, segment_A), 812u);
  EXPECT_EQ(offsetof(Dorn, segment_D), 2012u);
  EXPECT_EQ(offsetof(Dorn, segment_E), 2412u);
  EXPECT_EQ(offsetof(Dorn, segment_H), 3612u);
  EXPECT_EQ(offsetof(Dorn, one_over_C), 4012u);
  EXPECT_EQ(offsetof(Dorn, segment_P), 4412u);
  EXPECT_EQ(offsetof(Dorn, segment_S), 5612u);
  EXPECT_EQ(offsetof(Dorn, segment_beat_division), 6012u);
  EXPECT_EQ(offsetof(Dorn, segment_file_version), 6016u);
  EXPECT_EQ(offsetof(Vix, one_over_C), 4012u);
  // Here the beat division follows one_over_C directly, at 4012 + 400. Dorn has its four arrays P
  // to S in between, which moves the same field up by 1600 bytes, to 6012.
  EXPECT_EQ(offsetof(Vix, segment_beat_division), 4412u);
  EXPECT_EQ(offsetof(Vix, segment_file_version), 4416u);
}

TEST(SequenceRecord, ConstructionHeader) {
  Dorn record;
  // A non-zero fill makes sure that the zeros expected below were written by the call and were not
  // there by chance.
  std::memset(&record, 0x5a, sizeof record);
  init_sequence_header(record);
  // needs_update tells the two initialisers apart: -2 after the header alone, -1 after
  // init_sequence_record.
  EXPECT_EQ(record.needs_update, -2);
  EXPECT_EQ(record.number_of_segments, 2u);
  EXPECT_EQ(record.segment_duration[0], 1.0f);
  EXPECT_EQ(record.segment_duration[1], 1.0f);
  EXPECT_EQ(record.segment_duration[2], 0.0f);
  EXPECT_EQ(record.segment_beat_division, 1.0f);
  EXPECT_EQ(record.sequence_duration, 0.0f);
  EXPECT_EQ(record.segment_file_version, 0u);
}

TEST(SequenceRecord, DefaultSequenceKeepsEditorFields) {
  Dorn record;
  init_sequence_header(record);
  // Entries 6 and 99 lie past the two segments in use. They have to survive init_sequence_record,
  // as do the beat division and the file version, while the value put into segment_E[5] has to be
  // cleared.
  record.segment_duration[6] = 7.0f;
  record.segment_duration[99] = 9.0f;
  record.segment_beat_division = 4.0f;
  record.segment_file_version = 3;
  record.segment_E[5] = 2.0f;
  init_sequence_record(record);
  EXPECT_EQ(record.needs_update, -1);
  EXPECT_EQ(record.number_of_segments, 2u);
  EXPECT_EQ(record.sequence_duration, 2.0f);
  EXPECT_EQ(record.running_sum_duration[0], 1.0f);
  // The running sums are 1 and 1 + 1 = 2, and each entry past the last segment repeats the total.
  for (unsigned i = 1; i < kMaxSegments; ++i) EXPECT_EQ(record.running_sum_duration[i], 2.0f);
  EXPECT_EQ(record.segment_duration[1], 1.0f);
  for (unsigned i = 2; i < 6; ++i) EXPECT_EQ(record.segment_duration[i], 0.0f);
  EXPECT_EQ(record.segment_duration[6], 7.0f);
  EXPECT_EQ(record.segment_duration[99], 9.0f);
  EXPECT_EQ(record.segment_D[0], 0.0f);
  // segment_D is the beat a segment starts on, so the second one-beat segment starts at 1. Unused
  // entries stay 0.
  EXPECT_EQ(record.segment_D[1], 1.0f);
  EXPECT_EQ(record.segment_D[2], 0.0f);
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    EXPECT_EQ(record.segment_C[i], 1.0f);
    EXPECT_EQ(record.one_over_C[i], 1.0f);
    EXPECT_EQ(record.segment_E[i], 0.0f);
    EXPECT_EQ(record.segment_P[i], 0.0f);
    EXPECT_EQ(record.segment_S[i], 0.0f);
  }
  EXPECT_EQ(record.segment_beat_division, 4.0f);
  EXPECT_EQ(record.segment_file_version, 3u);
}

TEST(SequenceRecord, DerivedCubicGivesTheLevelInAbsoluteBeats) {
  Dorn record;
  init_sequence_record(record);
  // Segment 3: beat x = 2 t + 1, level y = t^3 + 2 t^2 + 3 t + 4.
  record.segment_C[3] = 2.0f;
  record.segment_D[3] = 1.0f;
  record.segment_E[3] = 1.0f;
  record.segment_F[3] = 2.0f;
  record.segment_G[3] = 3.0f;
  record.segment_H[3] = 4.0f;
  derive_level_cubic(record);
  // P to S come from putting t = (x - 1) / 2 into the cubic. For x^2 that gives -3/8 + 2/4 =
  // 0.125, and for the constant -1/8 + 2/4 - 3/2 + 4 = 2.875.
  EXPECT_EQ(record.segment_P[3], 0.125f);
  EXPECT_EQ(record.segment_Q[3], 0.125f);
  EXPECT_EQ(record.segment_R[3], 0.875f);
  EXPECT_EQ(record.segment_S[3], 2.875f);
  // Both forms have to agree along the whole segment. At t = 0.5 the beat is x = 2 and each gives
  // 6.125.
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    const float x = 1.0f + 2.0f * t;
    const float by_beat = ((0.125f * x + 0.125f) * x + 0.875f) * x + 2.875f;
    EXPECT_FLOAT_EQ(by_beat, ((t + 2.0f) * t + 3.0f) * t + 4.0f) << "t = " << t;
  }
}

TEST(SequenceRecord, SavedFormIsBigEndianWords) {
  Dorn record;
  init_sequence_record(record);
  record.needs_update = 7;
  record.segment_file_version = 0x01020304;
  const auto bytes = big_endian(record);
  // Five words, high byte first: needs_update 7, two segments, duration 2.0 (0x40000000), then the
  // running sums 1.0 (0x3f800000) and 2.0.
  const std::vector<uint8_t> head = {0, 0, 0, 7, 0, 0, 0, 2, 0x40, 0, 0, 0, 0x3f, 0x80, 0, 0, 0x40, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), head);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6016, bytes.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
  // segment_D[1] = 1.0 at offset 2016.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2016, bytes.begin() + 2020), (std::vector<uint8_t>{0x3f, 0x80, 0, 0}));
}

TEST(SequenceRecord, SavedFormReadsBackWithNeedsUpdateMinusOne) {
  Dorn record;
  const float durations[] = {0.5f, 1.5f, 2.0f};
  const float levels[] = {0.0f, 1.0f, 0.25f, 0.75f};
  build_linear_sequence(record, durations, levels, 3);
  // 41 must not come back: reading sets needs_update to -1 whatever was saved.
  record.needs_update = 41;
  record.segment_file_version = 9;
  Dorn back;
  init_sequence_header(back);
  sequence_record_from_big_endian(big_endian(record).data(), back);
  EXPECT_EQ(back.needs_update, -1);
  // With the one field that may differ made equal, the byte comparison covers the rest of the
  // record.
  record.needs_update = -1;
  EXPECT_EQ(std::memcmp(&record, &back, sizeof record), 0);
}

TEST(SequenceRecord, SegmentsInUseAreLimited) {
  Dorn record;
  init_sequence_record(record);
  // The stored count may be out of range, so loops over segments need this limited one: 0 counts
  // as 1, and 250 as 100.
  for (auto [stored, used] : {std::pair{0u, 1u}, {1u, 1u}, {57u, 57u}, {100u, 100u}, {250u, 100u}}) {
    record.number_of_segments = stored;
    EXPECT_EQ(segments_in_use(record), used) << stored;
  }
}

}  // namespace
