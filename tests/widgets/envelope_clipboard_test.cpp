// Whole curves through the clipboard dictionary and the named pasteboard.
#include "envelope_clipboard.h"
#include "envelope_fixture.h"

#include <AppKit/NSPasteboard.h>
#include <Foundation/Foundation.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kv_widgets_test {

namespace {
// Compared whole with the captured stderr, newline included, so a refusal has to log this line
// once and nothing besides.
const std::string kBadFormat = "Error: Bad data format on segment import.\n";

// A curve of three segments copied with the division of "1/16".
EnvelopeCurve copied() {
  // The points end up at beats 0, 0.75, 2 and 2.25. The pop-up value 16 means 16 / 4 = 4 steps per
  // beat, the division a fresh curve already has, so nothing is rescaled and the added segment is
  // 1/4 beat long.
  EnvelopeCurve curve;
  curve.set_beat_snap_division(16.0f);
  curve.add_segment_to_end();
  curve.set_curve_point(1, 0.75f, 1.25f);
  curve.set_control_point(2, 0, -0.125f);
  return curve;
}

// The entry has to be present and hold whole doubles, since the vector is sized by the quotient
// but filled with the full byte length. Index 2i is the beat of point i, 2i + 1 its amplitude.
std::vector<double> doubles(const NSDictionary& item, const std::string& key) {
  auto* data = item.objectForKeyOfClass<NSData>(key);
  std::vector<double> values(data->length() / sizeof(double));
  data->getBytes(values.data(), data->length());
  return values;
}

// Writing all values back keeps the entry's length, so a changed value is judged as a value and
// not refused for its size.
void putDoubles(NSMutableDictionary& item, const std::string& key, const std::vector<double>& values) {
  item.setObject(NSData::dataWithBytes(values.data(), values.size() * sizeof(double)), key);
}

// Every test gets a runtime folder of its own, so that no real pasteboard is touched.
struct ScratchRuntime {
  std::filesystem::path path;
  ScratchRuntime() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-widgets-XXXXXX").string();
    path = mkdtemp(pattern.data());
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~ScratchRuntime() {
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(path);
  }
};
}  // namespace

TEST(EnvelopeClipboard, AnItemCarriesTheWholeCurveAndReadsBackWithItsDivisionUnscaled) {
  auto item = EnvelopeClipboard::item(copied());
  EXPECT_EQ(item->objectForKeyOfClass<NSNumber>("Number of Segments")->intValue(), 3);
  EXPECT_EQ(item->objectForKeyOfClass<NSNumber>("Beat Snap Division")->floatValue(), 4.0f);
  // The arrays travel at full capacity whatever the count: 101 points of two doubles make 1616
  // bytes, 200 handles 3200, and 200 locks of 4 bytes 800.
  EXPECT_EQ(item->objectForKeyOfClass<NSData>("Curve Points")->length(), 1616u);
  EXPECT_EQ(item->objectForKeyOfClass<NSData>("Control Points")->length(), 3200u);
  EXPECT_EQ(item->objectForKeyOfClass<NSData>("Lock Control Points")->length(), 800u);

  EnvelopeCurve curve;
  // The reader starts at 2 steps per beat. A rescaling from 2 to 4 would halve the beats, and the
  // comparison of the points below would fail.
  curve.set_beat_snap_division(8.0f);
  ASSERT_TRUE(EnvelopeClipboard::read(item.get(), curve));
  EnvelopeCurve original = copied();
  EXPECT_EQ(curve.number_of_segments(), 3u);
  EXPECT_EQ(curve.beat_snap_division(), 4.0f);
  EXPECT_EQ(curve.curve_points(), original.curve_points());
  EXPECT_EQ(curve.control_points(), original.control_points());
}

TEST(EnvelopeClipboard, CountsAndDivisionsFromOutsideAreClampedAndChecked) {
  struct Case {
    double count, division;
    unsigned segments;
    float steps;
  };
  // Filled to 100 segments so that the count of 150, once clamped, still has real points behind
  // it.
  EnvelopeCurve full = copied();
  while (full.add_segment_to_end()) {
  }
  for (Case c : {Case{150, 4, 3, 4.0f}, Case{1, 0, 2, 1.0f}, Case{0, NAN, 2, 1.0f}, Case{-7, 1e30, 2, 1.0f},
                 Case{2, 16, 2, 16.0f}}) {
    auto item = EnvelopeClipboard::item(c.count > 100 ? full : copied());
    item->setObject(NSNumber::numberWithDouble(c.count), "Number of Segments");
    item->setObject(NSNumber::numberWithDouble(c.division), "Beat Snap Division");
    EnvelopeCurve curve;
    ASSERT_TRUE(EnvelopeClipboard::read(item.get(), curve)) << c.count;
    EXPECT_EQ(curve.beat_snap_division(), c.steps) << c.division;
    EXPECT_TRUE(exports_a_well_formed_record(curve)) << c.count;
    if (c.count > 100) {
      EXPECT_EQ(curve.number_of_segments(), 100u);
    }
    // Counts of 0 and -7 are read like 1: the segment from beat 0 to 0.75 is halved, which gives
    // points at 0, 0.375 and 0.75.
    if (c.count < 2) {
      EXPECT_EQ(curve.number_of_segments(), 2u);
      EXPECT_FLOAT_EQ(curve.curve_point(2).x, 0.75f);  // the first segment, split in two
      EXPECT_FLOAT_EQ(curve.curve_point(1).x, 0.375f);
    }
  }
}

TEST(EnvelopeClipboard, MalformedItemsAreRefusedWithTheLogLineAndChangeNothing) {
  using Damage = std::function<void(NSMutableDictionary&)>;
  auto without = [](const char* key) { return Damage([key](NSMutableDictionary& d) { d.removeObjectForKey(key); }); };
  auto resized = [](const char* key) {
    return Damage([key](NSMutableDictionary& d) {
      uint8_t bytes[16] = {};
      d.setObject(NSData::dataWithBytes(bytes, sizeof bytes), key);
    });
  };
  // Index 3 is the amplitude of point 1, 2 * 2 the beat of point 2, and 2 * 90 lies far past the
  // four points in use, so the unused ones are checked too. Point 1 is at 0.75: a beat of 0.5 runs
  // backwards, and 0.75 + 1e-9 rounds to the same float, a segment of no width.
  auto curveValue = [](size_t at, double value) {
    return Damage([at, value](NSMutableDictionary& d) {
      auto values = doubles(d, "Curve Points");
      values[at] = value;
      putDoubles(d, "Curve Points", values);
    });
  };
  const std::pair<const char*, Damage> damages[] = {
      {"no count", without("Number of Segments")},
      {"no division", without("Beat Snap Division")},
      {"no points", without("Curve Points")},
      {"no handles", without("Control Points")},
      {"no locks", without("Lock Control Points")},
      {"short points", resized("Curve Points")},
      {"short handles", resized("Control Points")},
      {"short locks", resized("Lock Control Points")},
      {"count as text",
       [](NSMutableDictionary& d) { d.setObject(NSString::stringWithUTF8String("3"), "Number of Segments"); }},
      {"count not a number",
       [](NSMutableDictionary& d) { d.setObject(NSNumber::numberWithDouble(NAN), "Number of Segments"); }},
      {"amplitude not a number", curveValue(3, NAN)},
      {"amplitude past any screen", curveValue(3, 1e300)},
      {"unused point infinite", curveValue(2 * 90, INFINITY)},
      {"first beat not 0", curveValue(0, 0.5)},
      {"beats not increasing", curveValue(2 * 2, 0.5)},
      {"beats no float tells apart", curveValue(2 * 2, 0.75 + 1e-9)},
  };
  for (const auto& [what, damage] : damages) {
    // Built anew for each case, so that one damage cannot hide behind another.
    auto item = EnvelopeClipboard::item(copied());
    damage(*item);
    EnvelopeCurve curve;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(EnvelopeClipboard::read(item.get(), curve)) << what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadFormat) << what;
    EXPECT_EQ(curve.curve_points(), EnvelopeCurve().curve_points()) << what;
  }
  EnvelopeCurve curve;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(EnvelopeClipboard::read(nullptr, curve));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadFormat);
}

TEST(EnvelopeClipboard, TheNamedPasteboardCarriesCurvesAndRefusesWhatIsNoCurve) {
  // Has to come before the first pasteboard call, which would otherwise run with the user's own
  // runtime folder.
  ScratchRuntime runtime;
  EnvelopeCurve curve;
  testing::internal::CaptureStderr();
  // An empty pasteboard is no error: the result differs from Refused and nothing is logged.
  EXPECT_EQ(EnvelopeClipboard::paste(curve), EnvelopeClipboard::Paste::Nothing);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ASSERT_TRUE(EnvelopeClipboard::copy(copied()));
  EXPECT_EQ(EnvelopeClipboard::paste(curve), EnvelopeClipboard::Paste::Pasted);
  EXPECT_EQ(curve.curve_points(), copied().curve_points());

  auto board = NSPasteboard::pasteboardWithName("KV Beizer Curve Pasteboard");
  ASSERT_TRUE(board);
  // One is a proper archive that holds a number where a dictionary belongs; the other is 12 raw
  // bytes (4 + 1 + 7, without the closing zero) that never went through the archiver.
  const std::vector<std::shared_ptr<NSData>> notCurves = {
      NSArchiver::archivedDataWithRootObject(NSNumber::numberWithInt(3).get()),
      NSData::dataWithBytes("KVAR\x01garbage", 12),
  };
  for (const auto& data : notCurves) {
    board->declareTypes({"BezierCurvePBType"}, nullptr);
    board->setData(data.get(), "BezierCurvePBType");
    EnvelopeCurve other;
    testing::internal::CaptureStderr();
    EXPECT_EQ(EnvelopeClipboard::paste(other), EnvelopeClipboard::Paste::Refused);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadFormat);
  }
}

}  // namespace kv_widgets_test
