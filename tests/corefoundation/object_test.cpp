/*
 * Exercises CoreFoundation objects through their public calls: reference counts, string encodings,
 * number conversions, containers, and the answers given for null or an object of another type.
 * Objects start with one reference owned by the test. Containers, copies and threads then add and
 * drop references, and the expected counts follow the order of those calls. Helpers that create
 * objects pass ownership to the caller, who balances it with CFRelease. Output variables often
 * start at a value the call should not produce, so that a call that writes nothing shows up.
 */
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The caller owns the result. It is null when text is not valid UTF-8, which the encoding test
// relies on.
CFStringRef makeString(const char* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// The number copies the value during the call, so the address of a by-value parameter is enough.
// The caller owns the result.
CFNumberRef makeInt(SInt32 value) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value); }

TEST(CFObject, RetainAndReleaseCountOwnership) {
  CFStringRef s = makeString("owned");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CFGetRetainCount(s), 1);
  EXPECT_EQ(CFRetain(s), s);
  EXPECT_EQ(CFGetRetainCount(s), 2);
  CFRelease(s);
  EXPECT_EQ(CFGetRetainCount(s), 1);
  CFRelease(s);
  // Null passes through CFRetain and is ignored by CFRelease, so both calls must simply return.
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  CFRelease(nullptr);
}

TEST(CFObject, ReferenceCountsAreSafeAcrossThreads) {
  CFStringRef s = makeString("shared");
  std::vector<std::thread> threads;
  // Each thread makes 20000 balanced pairs. The reference held by the test keeps the count at one
  // or more, so no release in the loops may destroy the string, while a lost update would leave a
  // final count other than 1.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([s] {
      for (int i = 0; i < 20000; ++i) {
        CFRetain(s);
        CFRelease(s);
      }
    });
  // Joining comes before the count is read, since a thread between its retain and release would
  // still add one.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(CFGetRetainCount(s), 1);
  CFRelease(s);
}

TEST(CFObject, ConstantStringsAreInternedAndImmortal) {
  CFStringRef a = CFSTR("Output Level");
  // This compares pointers, not text: equal literals must yield one object, and a difference in
  // case yields another.
  EXPECT_EQ(a, CFSTR("Output Level"));
  EXPECT_NE(a, CFSTR("Output level"));
  // Ten releases without a retain would destroy an ordinary object. A constant keeps reporting
  // LONG_MAX and stays readable.
  for (int i = 0; i < 10; ++i) CFRelease(a);
  EXPECT_EQ(CFGetRetainCount(a), LONG_MAX);
  EXPECT_STREQ(CFStringGetCStringPtr(a, kCFStringEncodingUTF8), "Output Level");
  EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), LONG_MAX);
  CFRelease(kCFBooleanTrue);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(CFString, EncodingAndBufferLimits) {
  CFStringRef s = makeString("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5");  // "Grüß 🎵"
  ASSERT_NE(s, nullptr);
  // Length counts UTF-16 units: five for the first five characters and two for the note, although
  // the UTF-8 form takes 11 bytes.
  EXPECT_EQ(CFStringGetLength(s), 7);  // the note needs a surrogate pair
  char buffer[16];
  EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5");
  // Too small: the prefix that fits, cut between characters, and false.
  EXPECT_FALSE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8));
  // The size of 5 includes the terminator, leaving four bytes: one each for G and r, two for the
  // next letter. The letter after that needs two more and is dropped whole.
  EXPECT_STREQ(buffer, "Gr\xC3\xBC");
  // Here the buffer is large enough; the call fails because ASCII cannot express some of the
  // characters.
  EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
  EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingASCII), nullptr);
  CFRelease(s);

  const char* malformed[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"};
  // Malformed input yields null rather than a repaired or shortened string, even when its first
  // character is valid.
  for (const char* bytes : malformed) EXPECT_EQ(makeString(bytes), nullptr) << bytes;
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC3\xBC", kCFStringEncodingASCII), nullptr);
  // Constants are not checked, but a stray byte still counts as one character.
  EXPECT_EQ(CFStringGetLength(CFSTR("a\xFF")), 2);
  EXPECT_FALSE(CFStringGetCString(CFSTR("a\xFF"), buffer, sizeof buffer, kCFStringEncodingASCII));
  // Conversion stops at the stray byte but still terminates the prefix before it.
  EXPECT_STREQ(buffer, "a");

  CFStringRef created = makeString("Tempo");
  EXPECT_TRUE(CFEqual(created, CFSTR("Tempo")));
  // Equal objects must hash alike, or a hashed lookup with a separately created key would miss.
  EXPECT_EQ(CFHash(created), CFHash(CFSTR("Tempo")));
  EXPECT_EQ(CFStringCompare(created, CFSTR("tempo"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
  // Without the case flag, 'T' (0x54) sorts before 't' (0x74).
  EXPECT_EQ(CFStringCompare(created, CFSTR("tempo"), 0), kCFCompareLessThan);
  CFRelease(created);
}

TEST(CFNumber, ConversionsReportLoss) {
  const Float64 fraction = 2.75;
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &fraction);
  SInt32 i = 0;
  // False reports a changed value, yet the output is still written: 2.75 is truncated to 2.
  EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
  EXPECT_EQ(i, 2);
  Float32 f = 0;
  // 2.75 has an exact Float32 form, so nothing is lost.
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloat32Type, &f));
  EXPECT_EQ(f, 2.75f);
  EXPECT_TRUE(CFNumberIsFloatType(n));
  CFRelease(n);

  const SInt64 big = 1ll << 40;
  n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
  EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
  // 2^40 is clamped to the maximum. Keeping just the low 32 bits would give 0.
  EXPECT_EQ(i, INT32_MAX);
  Float64 d = 0;
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloat64Type, &d));
  EXPECT_EQ(d, 1099511627776.0);
  EXPECT_EQ(CFNumberGetType(n), kCFNumberSInt64Type);
  CFRelease(n);

  const Float64 nan = __builtin_nan("");
  n = CFNumberCreate(nullptr, kCFNumberDoubleType, &nan);
  SInt64 l = 7;
  EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt64Type, &l));
  // NaN has no integer counterpart, so the call reports loss and overwrites the 7 with 0.
  EXPECT_EQ(l, 0);
  CFRelease(n);
}

// 2^63 is one past SInt64's maximum and saturates; -2^63 is its minimum and converts exactly.
TEST(CFNumber, DoublesSaturateAtTheEdgesOfSInt64) {
  struct Case {
    Float64 value;
    SInt64 as_64;
    bool exact_64;
    SInt32 as_32;
  };
  // SInt64's maximum, 2^63 - 1, rounds up to 2^63 as a Float64, so a range check that compares
  // against it with <= would wrongly accept the first case.
  const Case cases[] = {{0x1p63, INT64_MAX, false, INT32_MAX}, {-0x1p63, INT64_MIN, true, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &c.value);
    SInt64 l = 7;
    EXPECT_EQ(CFNumberGetValue(n, kCFNumberSInt64Type, &l), c.exact_64);
    EXPECT_EQ(l, c.as_64);
    SInt32 i = 7;
    // Both values lie outside SInt32, so the result is the limit on the side of their sign.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, c.as_32);
    CFRelease(n);
  }
}

TEST(CFContainers, RetainWhatTheyHold) {
  CFStringRef value = makeString("value");
  CFArrayRef array = CFArrayCreate(nullptr, reinterpret_cast<const void**>(&value), 1, &kCFTypeArrayCallBacks);
  EXPECT_EQ(CFGetRetainCount(value), 2);
  CFMutableArrayRef copy = CFArrayCreateMutableCopy(nullptr, 0, array);
  CFArrayAppendValue(copy, value);
  // One reference here, one in array and two in copy, which holds the same string twice.
  EXPECT_EQ(CFGetRetainCount(value), 4);
  EXPECT_EQ(CFArrayGetValueAtIndex(copy, 1), value);
  // Index 2 equals the count, one past the last element, and gives null.
  EXPECT_EQ(CFArrayGetValueAtIndex(copy, 2), nullptr);
  CFArrayRemoveValueAtIndex(copy, 0);
  EXPECT_EQ(CFGetRetainCount(value), 3);
  CFRelease(copy);
  CFRelease(array);
  EXPECT_EQ(CFGetRetainCount(value), 1);

  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = makeString("key");
  CFDictionarySetValue(dict, key, value);
  EXPECT_EQ(CFGetRetainCount(key), 2);
  EXPECT_EQ(CFGetRetainCount(value), 2);
  CFMutableDictionaryRef dictCopy = CFDictionaryCreateMutableCopy(nullptr, 0, dict);
  EXPECT_EQ(CFGetRetainCount(value), 3);
  CFDictionarySetValue(dict, key, kCFBooleanTrue);  // replacing releases the old value
  EXPECT_EQ(CFGetRetainCount(value), 2);
  // Replacing a value keeps the key in place, so it is held here, by dict and by dictCopy.
  EXPECT_EQ(CFGetRetainCount(key), 3);
  CFDictionaryRemoveValue(dictCopy, key);
  EXPECT_EQ(CFGetRetainCount(value), 1);
  EXPECT_EQ(CFGetRetainCount(key), 2);
  CFRelease(dictCopy);
  CFRelease(dict);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  CFRelease(key);
  CFRelease(value);
}

TEST(CFContainers, DictionaryKeysCompareByValue) {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(dict, CFSTR("name"), CFSTR("Dorn"));
  CFNumberRef five = makeInt(5);
  CFDictionarySetValue(dict, five, CFSTR("five"));

  CFStringRef name = makeString("name");
  // name is a different object from the constant used as key, so a lookup by pointer would miss
  // it.
  EXPECT_EQ(CFDictionaryGetValue(dict, name), CFSTR("Dorn"));
  const Float64 fiveReal = 5.0;
  CFNumberRef fiveAgain = CFNumberCreate(nullptr, kCFNumberFloat64Type, &fiveReal);
  EXPECT_TRUE(CFEqual(five, fiveAgain));
  // An integer 5 and a real 5.0 compare equal, so the hash must depend on the numeric value and
  // not on the stored type.
  EXPECT_EQ(CFHash(five), CFHash(fiveAgain));
  const void* found = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict, fiveAgain, &found));
  EXPECT_EQ(found, CFSTR("five"));

  CFDictionarySetValue(dict, name, CFSTR("Pell"));  // same key, new value
  EXPECT_EQ(CFDictionaryGetCount(dict), 2);
  const void* keys[2];
  const void* values[2];
  CFDictionaryGetKeysAndValues(dict, keys, values);
  // The order of the entries is not specified, so each pair is checked by looking up its key.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(CFDictionaryGetValue(dict, keys[i]), values[i]);
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("name")), CFSTR("Pell"));

  CFDictionaryRemoveValue(dict, fiveAgain);
  EXPECT_FALSE(CFDictionaryContainsKey(dict, five));
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("missing")), nullptr);
  CFRelease(fiveAgain);
  CFRelease(five);
  CFRelease(name);
  CFRelease(dict);
}

TEST(CFObject, AccessorsRefuseNullAndOtherTypes) {
  CFNumberRef number = makeInt(3);
  // These casts change just the static type. The object remains a CFNumber, so the accessors have
  // to check the type at run time.
  const auto notString = reinterpret_cast<CFStringRef>(number);
  const auto notData = reinterpret_cast<CFDataRef>(number);
  const auto notArray = reinterpret_cast<CFArrayRef>(number);
  const auto notDict = (CFMutableDictionaryRef)number;
  const auto notNumber = reinterpret_cast<CFNumberRef>(CFSTR("3"));
  char buffer[8] = "x";
  for (CFStringRef s : {static_cast<CFStringRef>(nullptr), notString}) {
    EXPECT_EQ(CFStringGetLength(s), 0);
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8));
    EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateCopy(nullptr, s), nullptr);
  }
  for (CFDataRef d : {static_cast<CFDataRef>(nullptr), notData}) {
    EXPECT_EQ(CFDataGetLength(d), 0);
    EXPECT_EQ(CFDataGetBytePtr(d), nullptr);
  }
  for (CFArrayRef a : {static_cast<CFArrayRef>(nullptr), notArray}) {
    EXPECT_EQ(CFArrayGetCount(a), 0);
    EXPECT_EQ(CFArrayGetValueAtIndex(a, 0), nullptr);
  }
  for (CFMutableDictionaryRef d : {static_cast<CFMutableDictionaryRef>(nullptr), notDict}) {
    // The write must be ignored, which the count of 0 and the failed lookup then confirm.
    CFDictionarySetValue(d, CFSTR("k"), CFSTR("v"));
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("k")), nullptr);
  }
  SInt32 value = 9;
  EXPECT_FALSE(CFNumberGetValue(notNumber, kCFNumberSInt32Type, &value));
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(number)));
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
  EXPECT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
  EXPECT_FALSE(CFEqual(number, CFSTR("3")));

  // The same holds for run loops, URLs and bundles.
  const auto notLoop = (CFRunLoopRef)number;
  const auto notSource = (CFRunLoopSourceRef)number;
  const auto notBundle = (CFBundleRef)number;
  // These calls return nothing to check; the test passes if they come back without touching the
  // wrong object.
  CFRunLoopSourceSignal(nullptr);
  CFRunLoopSourceSignal(notSource);
  CFRunLoopWakeUp(notLoop);
  CFRunLoopAddSource(notLoop, notSource, kCFRunLoopDefaultMode);
  CFRunLoopTimerInvalidate(nullptr);
  EXPECT_EQ(CFURLGetString(reinterpret_cast<CFURLRef>(number)), nullptr);
  EXPECT_EQ(CFBundleGetIdentifier(notBundle), nullptr);
  EXPECT_EQ(CFBundleCopyResourceURL(nullptr, CFSTR("a"), CFSTR("b"), nullptr), nullptr);
  EXPECT_EQ(CFBundleGetFunctionPointerForName(notBundle, CFSTR("main")), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(reinterpret_cast<CFStringRef>(number)), nullptr);
  // The number went through all the mistyped calls above, and an unchanged count shows that none
  // left an extra retain or release on it.
  EXPECT_EQ(CFGetRetainCount(number), 1);

  // Immutable objects ignore the mutators.
  const UInt8 bytes[] = {1, 2, 3};
  CFDataRef data = CFDataCreate(nullptr, bytes, 3);
  // The cast removes const for the compiler only; data made by CFDataCreate stays immutable and
  // keeps its three bytes.
  CFDataAppendBytes(const_cast<CFMutableDataRef>(data), bytes, 3);
  EXPECT_EQ(CFDataGetLength(data), 3);
  CFRelease(data);
  CFRelease(number);
}

TEST(CFData, MutableDataGrows) {
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  const UInt8 bytes[] = {0xDE, 0xAD, 0xBE, 0xEF};
  CFDataAppendBytes(data, bytes, 2);
  CFDataAppendBytes(data, bytes + 2, 2);
  ASSERT_EQ(CFDataGetLength(data), 4);
  EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), bytes, 4), 0);
  CFDataRef same = CFDataCreate(nullptr, bytes, 4);
  EXPECT_TRUE(CFEqual(data, same));
  UInt8 out[2] = {};
  // The range 3 + 2 ends at 5, beyond the length of 4. It is refused whole, not clipped to the one
  // byte available.
  CFDataGetBytes(data, CFRangeMake(3, 2), out);  // past the end: nothing copied
  EXPECT_EQ(out[0], 0);
  // 2 + 2 ends exactly at the length, so both bytes are copied.
  CFDataGetBytes(data, CFRangeMake(2, 2), out);
  EXPECT_EQ(out[1], 0xEF);
  CFRelease(same);
  CFRelease(data);
}

}  // namespace
