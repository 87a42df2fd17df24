/*
 * Checks that XML property lists survive a trip through the writer and back through the reader,
 * and that both sides refuse what they can't represent. The fixture builds one dictionary holding
 * strings, numbers, a boolean, data and nested containers; its text feeds the round-trip and
 * truncation tests. The remaining tests build their own input, either as text wrapped in a fixed
 * header or as CF objects. Reading goes through one helper, which also checks the format or the
 * error code, so each test that uses it gets those checks too. Objects follow the Create rule and
 * are released by whoever created them.
 */
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns an owned data object, which the caller releases. The length comes from size(), so bytes
// after an embedded zero would still be included.
CFDataRef dataOf(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
}

std::string textOf(CFDataRef data) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
}

CFMutableDictionaryRef newDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// Reads text; returns the list (owned) and reports whether an error was set.
CFPropertyListRef read(const std::string& text, bool* errorSet = nullptr,
                       CFOptionFlags options = kCFPropertyListImmutable) {
  // The helper owns the data and any error and releases both before returning; the caller only has
  // to release a non-null list.
  CFDataRef data = dataOf(text);
  CFErrorRef error = nullptr;
  CFPropertyListFormat format = 0;
  CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, options, &format, &error);
  // The format is checked only on success, because a refused text need not have one.
  if (list != nullptr) {
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
  }
  if (errorSet != nullptr) *errorSet = error != nullptr;
  if (error != nullptr) {
    // Integer division accepts the codes 3840 to 3849; a write error such as 3851 gives 385 and
    // fails here.
    EXPECT_EQ(CFErrorGetCode(error) / 10, 384);  // the read error codes
    CFRelease(error);
  }
  CFRelease(data);
  return list;
}

const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Wraps one body in a complete header and closing tag, so a refusal in the tests can be traced to
// the body alone.
std::string document(const std::string& body) { return kHeader + body + "\n</plist>\n"; }

// Holds a dictionary with the value kinds the tests need. The containers retain what is put into
// them, so SetUp drops its own references right away and releasing root_ in TearDown frees the
// whole tree.
class PropertyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = newDictionary();
    // The text contains <, > and &, which have to be escaped in XML, and quotes, which are
    // expected to stay as they are.
    CFDictionarySetValue(root_, CFSTR("name"), CFSTR("Dorn <Preset> & \"more\""));
    const SInt32 version = 0x20200;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &version);
    CFDictionarySetValue(root_, CFSTR("version"), number);
    CFRelease(number);
    // 0.333 has no exact binary form, so the written decimal needs enough digits to read back as
    // the same Float32.
    const Float32 level = 0.333f;
    number = CFNumberCreate(nullptr, kCFNumberFloat32Type, &level);
    CFDictionarySetValue(root_, CFSTR("level"), number);
    CFRelease(number);
    CFDictionarySetValue(root_, CFSTR("sync"), kCFBooleanTrue);

    CFMutableDictionaryRef inner = newDictionary();
    // 6020 leaves a remainder of 2 when divided by 3, so the base64 text ends in padding. Since 7
    // is odd, i * 7 modulo 256 runs through every byte value before repeating.
    std::vector<UInt8> bytes(6020);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<UInt8>(i * 7);
    CFDataRef record = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFDictionarySetValue(inner, CFSTR("kvl8_sequence_property_data_1"), record);
    CFRelease(record);
    const UInt8 five[] = {1, 2, 3, 4, 5};
    CFDataRef small = CFDataCreate(nullptr, five, 5);
    const SInt64 negative = -3;
    CFNumberRef minusThree = CFNumberCreate(nullptr, kCFNumberSInt64Type, &negative);
    // The array mixes a number, data, a dictionary and a boolean, so nested containers are covered
    // two levels below the root.
    const void* items[] = {minusThree, small, inner, kCFBooleanFalse};
    CFArrayRef list = CFArrayCreate(nullptr, items, 4, &kCFTypeArrayCallBacks);
    CFDictionarySetValue(root_, CFSTR("list"), list);
    CFRelease(list);
    CFRelease(minusThree);
    CFRelease(small);
    CFRelease(inner);
  }
  void TearDown() override { CFRelease(root_); }

  // Writes root_ as XML and returns a copy of the text, so the data object can be released here.
  std::string written() {
    CFErrorRef error = nullptr;
    CFDataRef data = CFPropertyListCreateData(nullptr, root_, kCFPropertyListXMLFormat_v1_0, 0, &error);
    EXPECT_EQ(error, nullptr);
    std::string text = textOf(data);
    CFRelease(data);
    return text;
  }

  CFMutableDictionaryRef root_;
};

TEST_F(PropertyListTest, NestedDictionaryWithDataRoundTrips) {
  const std::string xml = written();
  // Pins the layout: children are indented one tab deeper than their container, and base64 stands
  // on its own line at the indentation of its tag. AQIDBAU= encodes the bytes 1 to 5.
  EXPECT_NE(xml.find("<key>list</key>\n\t<array>\n\t\t<integer>-3</integer>\n\t\t<data>\n\t\tAQIDBAU=\n"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<string>Dorn &lt;Preset&gt; &amp; \"more\"</string>"), std::string::npos);
  EXPECT_LT(xml.find("<key>level</key>"), xml.find("<key>name</key>"));  // keys sorted
  // Writing the same dictionary twice has to give identical text.
  EXPECT_EQ(xml, written());

  CFPropertyListRef back = read(xml);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(CFEqual(back, root_));
  Float32 level = 0;
  EXPECT_TRUE(CFNumberGetValue(
      static_cast<CFNumberRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(back), CFSTR("level"))),
      kCFNumberFloat32Type, &level));
  EXPECT_EQ(level, 0.333f);

  // Immutable unless asked otherwise.
  auto dict = (CFMutableDictionaryRef)back;
  // Setting a key on an immutable dictionary has to be ignored without a crash; the cast only gets
  // the call past the type system.
  CFDictionarySetValue(dict, CFSTR("added"), kCFBooleanTrue);
  EXPECT_FALSE(CFDictionaryContainsKey(dict, CFSTR("added")));
  CFRelease(back);
  // With mutable containers requested, the same call on the same text has to take effect.
  back = read(xml, nullptr, kCFPropertyListMutableContainers);
  dict = (CFMutableDictionaryRef)back;
  CFDictionarySetValue(dict, CFSTR("added"), kCFBooleanTrue);
  EXPECT_TRUE(CFDictionaryContainsKey(dict, CFSTR("added")));
  CFRelease(back);
}

TEST_F(PropertyListTest, EveryTruncationIsRefused) {
  const std::string xml = written();
  // Counts up to and including the last '>'. The newline after it is left out, since a text
  // lacking only that newline is still a complete document.
  const size_t complete = xml.rfind('>') + 1;
  // Runs from the empty string to the text that lacks only the final '>', and no prefix may yield
  // a partial list.
  for (size_t length = 0; length < complete; ++length) {
    bool errorSet = false;
    CFPropertyListRef list = read(xml.substr(0, length), &errorSet);
    EXPECT_EQ(list, nullptr) << "length " << length;
    EXPECT_TRUE(errorSet);
    if (list != nullptr) CFRelease(list);
  }
}

TEST(PropertyList, MalformedInputIsRefused) {
  std::string deep, deepest;
  // The first pass gives one empty array and each later pass wraps it once more, so deep has 64
  // levels and deepest has 65.
  for (int i = 0; i < 64; ++i) deep = "<array>" + deep + "</array>";
  deepest = "<array>" + deep + "</array>";
  // Each entry breaks one rule. For example, 9223372036854775808 is 2^63, one above the largest
  // SInt64; AQIDBA has six characters where base64 needs a multiple of four; and the byte C3 opens
  // a two-byte UTF-8 sequence that 28 can't continue.
  const std::vector<std::string> cases = {
      "",
      "bplist00\x01\x02",
      "garbage",
      document("<integer>abc</integer>"),
      document("<integer>12 34</integer>"),
      document("<integer>9223372036854775808</integer>"),
      document("<integer>010</integer>"),
      document("<real>1.2.3</real>"),
      document("<data>!!!!</data>"),
      document("<data>AQIDBA</data>"),
      document("<dict><key>a</key></dict>"),
      document("<dict><string>a</string><string>b</string></dict>"),
      document("<string>a</string><string>b</string>"),
      document("<date>2020-01-01T00:00:00Z</date>"),
      document("<unknown/>"),
      document("<string>&bogus;</string>"),
      document("<string>\xC3\x28</string>"),
      document("<true>yes</true>"),
      document(deepest),
      kHeader + "<string>a</string>\n",
      document("<string>a</string>") + "<extra/>",
      "<!DOCTYPE plist [<!ENTITY x \"y\">]>\n<plist version=\"1.0\"><string>&x;</string></plist>",
  };
  for (const std::string& text : cases) {
    bool errorSet = false;
    CFPropertyListRef list = read(text, &errorSet);
    EXPECT_EQ(list, nullptr) << text;
    EXPECT_TRUE(errorSet) << text;
    if (list != nullptr) CFRelease(list);
  }
  CFPropertyListRef list = read(document(deep));  // 64 levels are fine
  EXPECT_NE(list, nullptr);
  CFRelease(list);

  // 16777220 characters is a multiple of four, so the base64 itself is well formed and only its
  // size can cause the refusal.
  std::string huge = document("<data>" + std::string((16 << 20) + 4, 'A') + "</data>");
  EXPECT_EQ(read(huge), nullptr);
  EXPECT_EQ(CFPropertyListCreateWithData(nullptr, nullptr, 0, nullptr, nullptr), nullptr);
}

TEST(PropertyList, ValuesWithoutAPropertyListFormAreNotWritten) {
  CFMutableDictionaryRef dict = newDictionary();
  const SInt32 value = 1;
  CFNumberRef one = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
  // A dictionary may hold a number as key, but a property list allows only strings there.
  CFDictionarySetValue(dict, one, CFSTR("number key"));
  CFErrorRef error = nullptr;
  EXPECT_EQ(CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteStreamError);
  EXPECT_TRUE(CFEqual(CFErrorGetDomain(error), kCFErrorDomainCocoa));
  CFRelease(error);
  // Empties the dictionary so that the next refusal can come only from the run loop value, a CF
  // object with no property list form.
  CFDictionaryRemoveAllValues(dict);
  CFDictionarySetValue(dict, CFSTR("loop"), CFRunLoopGetCurrent());
  EXPECT_EQ(CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr), nullptr);
  CFRelease(dict);
  CFRelease(one);
  // The string alone could be written as XML; here the binary format is what gets refused.
  EXPECT_EQ(CFPropertyListCreateData(nullptr, CFSTR("x"), kCFPropertyListBinaryFormat_v1_0, 0, nullptr), nullptr);
}

// What the writer accepts, the reader must take back: nesting stops at the
// same depth on both sides.
TEST(PropertyList, WritingStopsAtTheNestingTheReaderAccepts) {
  // `levels` arrays, the innermost empty.
  const auto nested = [](int levels) {
    CFTypeRef value = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    // Starts at 1 because the empty array already counts as a level: nested(1) adds nothing and
    // nested(64) wraps it 63 times.
    for (int i = 1; i < levels; ++i) {
      const void* item = value;
      CFTypeRef array = CFArrayCreate(nullptr, &item, 1, &kCFTypeArrayCallBacks);
      // The new array has retained the old one, so this reference can go. The outermost array is
      // passed on to the caller, who releases it.
      CFRelease(value);
      value = array;
    }
    return value;
  };
  CFTypeRef deepest = nested(64);
  CFDataRef data = CFPropertyListCreateData(nullptr, deepest, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  ASSERT_NE(data, nullptr);
  CFPropertyListRef back = read(textOf(data));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(CFEqual(back, deepest));
  CFRelease(back);
  CFRelease(data);
  CFRelease(deepest);

  CFTypeRef tooDeep = nested(65);
  CFErrorRef error = nullptr;
  EXPECT_EQ(CFPropertyListCreateData(nullptr, tooDeep, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteStreamError);
  CFRelease(error);
  CFRelease(tooDeep);
}

}  // namespace
