/*
 * Pins down the archive format from both sides: what the archiver writes or refuses, and what the
 * unarchiver does with damaged bytes. One sample dictionary is shared by the round-trip,
 * truncation and bit-flip tests, while hand-written byte lists cover the exact layout and single
 * malformed fields. The expected answer to bad input is a null result.
 */
#include <Foundation/Foundation.h>

#include <gtest/gtest.h>
#include <random>

namespace {
// The dictionary the envelope clipboard carries.
std::shared_ptr<NSDictionary> clipboardItem() {
  // The sizes differ so that a mixed-up length shows. Only points gets a pattern, which wraps at
  // 256: index 37 holds 259 - 256 = 3.
  std::vector<uint8_t> points(1616), handles(3200), locks(800);
  for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<uint8_t>(i * 7);
  auto d = std::make_shared<NSMutableDictionary>();
  d->setObject(NSNumber::numberWithInt(2), "Number of Segments");
  d->setObject(NSNumber::numberWithFloat(2.0f), "Beat Snap Division");
  d->setObject(std::make_shared<NSData>(points), "Curve Points");
  d->setObject(std::make_shared<NSData>(handles), "Control Points");
  d->setObject(std::make_shared<NSData>(locks), "Lock Control Points");
  return d;
}
}  // namespace

TEST(Archiver, RoundTripsDictionariesOfStringsNumbersAndData) {
  auto item = clipboardItem();
  auto data = NSArchiver::archivedDataWithRootObject(item.get());
  ASSERT_TRUE(data);
  auto back = NSUnarchiver::unarchiveObjectWithData(data.get());
  ASSERT_TRUE(back);
  EXPECT_TRUE(item->isEqual(back.get()));
  // A borrowed pointer into back, which has to outlive it.
  auto* dictionary = dynamic_cast<NSDictionary*>(back.get());
  ASSERT_TRUE(dictionary);
  // The kind is checked apart from equality, so an int that came back as another number kind with
  // the same value would be noticed.
  EXPECT_EQ(dictionary->objectForKeyOfClass<NSNumber>("Number of Segments")->kind(), NSNumber::Kind::Int);
  EXPECT_EQ(dictionary->objectForKeyOfClass<NSNumber>("Beat Snap Division")->floatValue(), 2.0f);
  EXPECT_EQ(dictionary->objectForKeyOfClass<NSData>("Control Points")->length(), 3200u);

  // Covers what the sample lacks: an array as root, a non-ASCII string, a double, a boolean and a
  // dictionary inside an array. -0.125 is exact in binary, so no rounding enters the comparison.
  auto nested = std::make_shared<NSMutableArray>();
  nested->addObject(std::make_shared<NSString>("caf\xc3\xa9"));
  nested->addObject(NSNumber::numberWithDouble(-0.125));
  nested->addObject(NSNumber::numberWithBool(true));
  nested->addObject(item);
  auto again = NSUnarchiver::unarchiveObjectWithData(NSArchiver::archivedDataWithRootObject(nested.get()).get());
  EXPECT_TRUE(again && nested->isEqual(again.get()));
}

TEST(Archiver, WritesTheDocumentedBytes) {
  NSMutableDictionary d;
  d.setObject(NSNumber::numberWithInt(-2), "n");
  auto data = NSArchiver::archivedDataWithRootObject(&d);
  // Magic and version take five bytes, then come the tag M, a little-endian 32-bit entry count, a
  // key length of the same form, the key, and the tag i with -2 as eight little-endian bytes: 24
  // in total. A change here means existing archives may no longer read back.
  std::vector<uint8_t> expected = {'K', 'V', 'A', 'R', 1,    'M',  1,    0,    0,    0,    1,    0,
                                   0,   0,   'n', 'i', 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(data->vector(), expected);
}

TEST(Archiver, RefusesWhatItCannotWrite) {
  NSObject plain;
  EXPECT_FALSE(NSArchiver::archivedDataWithRootObject(&plain));
  EXPECT_FALSE(NSArchiver::archivedDataWithRootObject(nullptr));
  // Wraps from the inside out: the first array plus kMaxDepth + 2 wrappers gives kMaxDepth + 3
  // levels, over the limit whether or not the root counts as a level.
  std::shared_ptr<NSMutableArray> deep = std::make_shared<NSMutableArray>();
  for (int i = 0; i < NSArchiver::kMaxDepth + 2; ++i) {
    auto outer = std::make_shared<NSMutableArray>();
    outer->addObject(deep);
    deep = outer;
  }
  EXPECT_FALSE(NSArchiver::archivedDataWithRootObject(deep.get()));
}

TEST(Unarchiver, EveryTruncationGivesNil) {
  auto data = NSArchiver::archivedDataWithRootObject(clipboardItem().get());
  const auto& bytes = data->vector();
  // Starts at 0, where the empty vector's data() may be null, and stops one byte short of the full
  // archive, which would be accepted.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A heap copy of exactly n bytes, so that reading past it would be caught.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_FALSE(NSUnarchiver::unarchiveObjectWithBytes(cut.data(), cut.size())) << n;
  }
  // The root object must use up the input exactly, so one trailing byte is enough for a refusal.
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(NSUnarchiver::unarchiveObjectWithBytes(longer.data(), longer.size()));
}

TEST(Unarchiver, RandomBitFlipsGiveNilOrAWellFormedObject) {
  auto data = NSArchiver::archivedDataWithRootObject(clipboardItem().get());
  // mt19937 yields the same sequence on each platform, so the seed and trial number in a failure
  // message are enough to reproduce it.
  const unsigned seed = 8392829;
  std::mt19937 random(seed);
  int refused = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<uint8_t> bytes = data->vector();
    int flips = 1 + static_cast<int>(random() % 4);
    // Flips one to four bits per trial. Two flips can hit the same bit and cancel out, so an
    // accepted object may also come from unchanged bytes.
    for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
    auto object = NSUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size());
    if (!object) {
      ++refused;
      continue;
    }
    // Whatever came back is made only of the archivable classes, so it archives again,
    // and it is no larger than what was read.
    auto rewritten = NSArchiver::archivedDataWithRootObject(object.get());
    ASSERT_TRUE(rewritten) << "seed " << seed << " trial " << trial;
    // Tests for equal length, which is stricter than no larger. It relies on the reader refusing
    // leftover bytes and repeated keys: an entry dropped silently would make the rewritten archive
    // shorter.
    EXPECT_EQ(rewritten->length(), bytes.size()) << "seed " << seed << " trial " << trial;
  }
  // Guards against a reader that accepts everything, which could otherwise pass the loop.
  EXPECT_GT(refused, 0);
}

TEST(Unarchiver, RefusesHostileCountsDepthsAndTypes) {
  auto parse = [](std::vector<uint8_t> bytes) {
    return NSUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size());
  };
  EXPECT_FALSE(parse({'K', 'V', 'A', 'R', 2, 'b', 1}));                       // unknown version
  EXPECT_FALSE(parse({'K', 'V', 'A', 'X', 1, 'b', 1}));                       // bad magic
  EXPECT_FALSE(parse({'K', 'V', 'A', 'R', 1, 'b', 2}));                       // bool that is neither
  EXPECT_FALSE(parse({'K', 'V', 'A', 'R', 1, 'Z'}));                          // unknown tag
  EXPECT_FALSE(parse({'K', 'V', 'A', 'R', 1, 'A', 0xff, 0xff, 0xff, 0xff}));  // count beyond the input
  EXPECT_FALSE(parse({'K', 'V', 'A', 'R', 1, 'D', 0xff, 0xff, 0xff, 0x7f}));  // length beyond the input
  EXPECT_FALSE(parse({'K', 'V', 'A', 'R', 1, 'S', 1, 0, 0, 0, 0xff}));        // not UTF-8
  // Both entries are well formed on their own, k as false and then k as true, so the repeated key
  // is the one reason to refuse.
  EXPECT_FALSE(parse(
      {'K', 'V', 'A', 'R', 1, 'M', 2, 0, 0, 0, 1, 0, 0, 0, 'k', 'b', 0, 1, 0, 0, 0, 'k', 'b', 1}));  // duplicate key
  // Builds 10000 nested one-element arrays around a boolean, about 50 KB. Counts and tags are
  // valid, so the depth limit has to stop it before recursion exhausts the stack.
  std::vector<uint8_t> deep = {'K', 'V', 'A', 'R', 1};
  for (int i = 0; i < 10000; ++i) deep.insert(deep.end(), {'A', 1, 0, 0, 0});
  deep.push_back('b');
  deep.push_back(0);
  EXPECT_FALSE(parse(deep));
  // The counterpart to the refusals: a minimal valid archive, an empty array, is accepted through
  // the same helper.
  EXPECT_TRUE(parse({'K', 'V', 'A', 'R', 1, 'A', 0, 0, 0, 0}));
  EXPECT_FALSE(NSUnarchiver::unarchiveObjectWithData(nullptr));
}
