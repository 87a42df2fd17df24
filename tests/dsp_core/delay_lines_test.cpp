/*
 * Checks the fractional delay lines, whose delays are in seconds and may fall between samples, and
 * the whole-sample lines, whose delays are counts. A read looks back from the latest write, so one
 * sample of delay is the value written last. Setting the sample rate empties a fractional line,
 * even when the rate stays the same. Rates are mostly powers of two so that delays convert exactly
 * and results can be compared with equality. Two tests swap the memory functions behind the stores
 * by means of an object that lives as long as the swap.
 */
#include "core/delay_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

#include "mapped_store_memory.h"
#include "signal_helpers.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FractionalDelayLine, SizeIsTheCeilingOfTheFloatProduct) {
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono harmonic(88200.0f, 0.6f);
  // 0.6f lies slightly above 0.6, and the float product comes out just above 52920, so the ceiling
  // adds a position. Computing the size in another precision or by rounding would change it.
  EXPECT_EQ(harmonic.get_size(), 52921u);
  EXPECT_EQ(harmonic.get_store_length(), 2u * 52921u);
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono vibrato(44100.0f, 1.0f);
  EXPECT_EQ(vibrato.get_size(), 44100u);
}

// Rate 4 Hz: delays in seconds are exact quarters of a sample count.
class FractionalReads : public ::testing::Test {
 protected:
  FractionalReads() {
    // Powers of two make each mixture of neighbours a distinct, exact number.
    for (float x : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) line.write(x);  // x[n-1] = 16, x[n-2] = 8, ...
  }
  float read(float seconds) const {
    float y;
    line.read(&y, seconds);
    return y;
  }
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono line{4.0f, 4.0f};  // 16 positions
};

TEST_F(FractionalReads, InterpolateBetweenNeighbours) {
  EXPECT_EQ(read(0.25f), 16.0f) << "one sample: the latest write";
  // 0.5625 s * 4 Hz = 2.25 samples, a quarter of the way from x[n-2] = 8 to x[n-3] = 4, which
  // gives 7.
  EXPECT_EQ(read(0.5625f), 0.75f * 8.0f + 0.25f * 4.0f) << "2.25 samples";
  EXPECT_EQ(read(1.0f), 2.0f) << "four samples";
}

// Delays are held between 1 and size - 1 samples, here 1 to 15. Five writes leave position 15 at
// zero, so 0 is the sign of the long end and 16 that of the short end.
TEST_F(FractionalReads, AnyDelayStaysInsideTheLine) {
  EXPECT_EQ(read(-1.0f), 16.0f);
  EXPECT_EQ(read(0.0f), 16.0f);
  EXPECT_EQ(read(kNaN), 16.0f) << "NaN goes to the shortest delay";
  EXPECT_EQ(read(-kInf), 16.0f);
  // 100 s would be 400 samples and is held at 15, the same place that 3.75 s reaches exactly.
  EXPECT_EQ(read(100.0f), 0.0f) << "size - 1 samples: the oldest position (never written)";
  EXPECT_EQ(read(kInf), 0.0f);
  EXPECT_EQ(read(3.75f), 0.0f);
}

TEST_F(FractionalReads, SameRateEmptiesAndKeepsTheSize) {
  line.set_sample_rate(4.0f);
  EXPECT_EQ(line.get_size(), 16u);
  EXPECT_EQ(read(0.25f), 0.0f);
  line.write(3.0f);
  EXPECT_EQ(read(0.25f), 3.0f);
  // The length in seconds is kept, so 8 Hz * 4 s gives 32 positions. The 3 written before must be
  // gone as well.
  line.set_sample_rate(8.0f);
  EXPECT_EQ(line.get_size(), 32u);
  EXPECT_EQ(line.get_store_length(), 64u);
  EXPECT_EQ(read(0.125f), 0.0f);
}

// Every read at 1 ... size - 1 samples before a write.
std::vector<float> contents(const KV_Fractional_Delay_Line_Linear_Interpolation_Stereo& line, bool right) {
  std::vector<float> out;
  // Delay 0 is left out because it would read the same as 1. A line of 16 positions therefore
  // yields 15 values.
  for (unsigned m = 1; m < line.get_size(); ++m) {
    float l, r;
    line.read(&l, &r, float(m) / line.get_rate());
    out.push_back(right ? r : l);
  }
  return out;
}

TEST(FractionalDelayLine, EmptyingClearsWhatWasWrittenWhereverTheWritesStopped) {
  // Writes that stop short of the end, that stop exactly at it, and that wrap.
  for (unsigned writes : {0u, 1u, 7u, 16u, 23u, 40u}) {
    KV_Fractional_Delay_Line_Linear_Interpolation_Stereo line(4.0f, 4.0f);  // 16 positions
    // Opposite signs show up a channel that was cleared or read in place of the other.
    for (unsigned i = 0; i < writes; ++i) line.write(float(i + 1), -float(i + 1));
    // Setting the rate it already has is the way to empty the line without changing its size.
    line.set_sample_rate(4.0f);
    const std::vector<float> silence(15, 0.0f);
    EXPECT_EQ(contents(line, false), silence) << writes << " writes";
    EXPECT_EQ(contents(line, true), silence) << writes << " writes";
    // The first write after emptying sees silence before it: its difference is the sample itself.
    line.write(2.0f, 3.0f);
    float l, r;
    // A difference left over from an earlier write would bend this value even if the samples
    // themselves had been cleared.
    line.read(&l, &r, 0.375f);  // 1.5 samples: halfway between the write and the silence before it
    EXPECT_EQ(l, 1.0f) << writes << " writes";
    EXPECT_EQ(r, 1.5f) << writes << " writes";
  }
}

// Memory runs out for every store while it lives.
class Failing_Store_Memory {
 public:
  // Installs the refusing functions and keeps the ones they replace, which the destructor puts
  // back. Copying is forbidden because a copy would put them back a second time.
  Failing_Store_Memory() : previous(kv_replace_store_memory({&refuse, &release_nothing})) {}
  ~Failing_Store_Memory() { kv_replace_store_memory(previous); }
  Failing_Store_Memory(const Failing_Store_Memory&) = delete;
  Failing_Store_Memory& operator=(const Failing_Store_Memory&) = delete;

 private:
  static void* refuse(std::size_t) { return nullptr; }
  static void release_nothing(void*, std::size_t) {}  // nothing was handed out
  KV_Store_Memory previous;
};

TEST(FractionalDelayLine, ARateChangeThatRunsOutOfMemoryLeavesTheLineAsItWas) {
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo line(4.0f, 4.0f);
  for (float x : {1.0f, 2.0f, 4.0f}) line.write(x, -x);
  {
    // The inner scope ends the shortage before the line is used again.
    Failing_Store_Memory no_memory;
    EXPECT_THROW(line.set_sample_rate(8.0f), std::bad_alloc);
  }
  EXPECT_EQ(line.get_rate(), 4.0f);
  EXPECT_EQ(line.get_size(), 16u);
  EXPECT_EQ(line.get_store_length(), 32u);
  float l, r;
  // 0.75 s is three samples, the first of the three writes. The old rate must still apply for this
  // delay to find it.
  line.read(&l, &r, 0.75f);
  EXPECT_EQ(l, 1.0f) << "what was written is still there";
  EXPECT_EQ(r, -1.0f);
  line.write(8.0f, -8.0f);
  line.read(&l, &r, 0.25f);
  EXPECT_EQ(l, 8.0f) << "and the line goes on";

  line.set_sample_rate(8.0f);
  EXPECT_EQ(line.get_size(), 32u) << "with memory the change goes through";
  EXPECT_EQ(contents(line, false), std::vector<float>(31, 0.0f));
}

TEST(FractionalDelayLine, MakingItResidentMapsEveryPageAndKeepsWhatItHolds) {
  if (!system_populates_pages()) GTEST_SKIP() << "this kernel maps pages on first touch only";
  // Declared before the line so that the line's store comes from it, and so that it is destroyed
  // after the line.
  Mapped_Store_Memory mapped;
  // A reverb delay's 5 s, at a rate whose periods are exact in float.
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo line(32768.0f, 5.0f);
  for (float x : {1.0f, 2.0f, 4.0f}) line.write(x, -x);
  // Samples and differences of both channels.
  const std::size_t whole = Mapped_Store_Memory::pages_of(4 * line.get_store_length());
  // Fresh pages take up no memory until they are touched, and three writes touch few of them. This
  // shows that the full count below is the work of make_resident.
  EXPECT_LT(Mapped_Store_Memory::resident_bytes(), whole / 100) << "only the pages written so far";

  line.make_resident();
  EXPECT_EQ(Mapped_Store_Memory::resident_bytes(), whole);
  float l, r;
  line.read(&l, &r, 3.0f / 32768.0f);
  EXPECT_EQ(l, 1.0f);
  EXPECT_EQ(r, -1.0f);
  // 5 s is one sample more than the longest delay, so this reads the oldest position, which was
  // never written.
  line.read(&l, &r, 5.0f);
  EXPECT_EQ(l, 0.0f) << "silence before the writes";
  line.write(8.0f, -8.0f);
  line.read(&l, &r, 1.0f / 32768.0f);
  EXPECT_EQ(l, 8.0f);
}

TEST(FractionalDelayLine, DegenerateLengthsStillHoldOneSampleOfDelay) {
  for (float seconds : {0.0f, -1.0f, kNaN}) {
    KV_Fractional_Delay_Line_Linear_Interpolation_Mono line(44100.0f, seconds);
    line.write(5.0f);
    float y;
    // The delay of 1 s is far beyond such a line and is held to its one sample, the latest write.
    line.read(&y, 1.0f);
    EXPECT_EQ(y, 5.0f) << seconds;
  }
}

TEST(FractionalDelayLine, StereoMovesBothChannelsAsTwoMonoLines) {
  // Different seeds, so that swapped channels cannot pass.
  const auto l = kv_test::noise(300, 3), r = kv_test::noise(300, 4);
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo stereo(1000.0f, 0.1f);
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono left(1000.0f, 0.1f), right(1000.0f, 0.1f);
  for (std::size_t i = 0; i < l.size(); ++i) {
    stereo.write(l[i], r[i]);
    left.write(l[i]);
    right.write(r[i]);
    // Delays run from 0 to 119 samples on a line of 100, so both limits are met as well as the
    // range between them, and 300 writes go round the line three times.
    const float delay = 0.001f * static_cast<float>(i % 120);
    float sl, sr, ml, mr;
    stereo.read(&sl, &sr, delay);
    left.read(&ml, delay);
    right.read(&mr, delay);
    ASSERT_EQ(sl, ml) << i;
    ASSERT_EQ(sr, mr) << i;
  }
}

TEST(SampleDelayLine, ReadsWholeSampleDelaysWithinItsCapacity) {
  KV_Sample_Delay_Line_Mono line(4);
  // One write more than the capacity, so the 1 is lost and the longest delay finds the 2.
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) line.write(x);
  float y = -1.0f;
  line.read(1, &y);
  EXPECT_EQ(y, 5.0f);
  line.read(4, &y);
  EXPECT_EQ(y, 2.0f);
  // Outside 1 to the capacity this line answers 0, where the fractional line moves the delay to
  // its nearest limit. The output is overwritten too: y held 2 before.
  line.read(0, &y);
  EXPECT_EQ(y, 0.0f);
  line.read(5, &y);
  EXPECT_EQ(y, 0.0f);
  line.clear();
  line.read(1, &y);
  EXPECT_EQ(y, 0.0f);

  KV_Sample_Delay_Line_Stereo stereo(2);
  stereo.write(1.0f, -1.0f);
  stereo.write(2.0f, -2.0f);
  float l, r;
  // A delay equal to the capacity is still allowed and gives the oldest pair.
  stereo.read(2, &l, &r);
  EXPECT_EQ(l, 1.0f);
  EXPECT_EQ(r, -1.0f);
}

TEST(SampleDelayLine, ZeroCapacityStillWritesSafely) {
  // A capacity of 0 still holds one sample, so the write has a place to go and a delay of 1 finds
  // it.
  KV_Sample_Delay_Line_Mono line(0);
  line.write(1.0f);
  float y;
  line.read(1, &y);
  EXPECT_EQ(y, 1.0f);
}

}  // namespace
