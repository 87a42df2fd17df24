// The class-info state: identity and parameter data out, and a restore that
// takes only this component's well-formed state.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "KVTestGain.h"
#include "UnitTesting.h"

namespace {

// Appends the word with its highest byte first, whatever the machine's byte order: 0x3FC00000
// becomes 3F C0 00 00.
void appendWord(std::vector<UInt8>& ioBytes, UInt32 inWord) {
  for (int shift = 24; shift >= 0; shift -= 8) ioBytes.push_back(UInt8(inWord >> shift));
}

// Starts each test with gain 0.5 and mode 1, both unlike the defaults 1 and 0, so saved values
// cannot be mistaken for untouched ones. The state member owns one reference, which TearDown
// releases.
class State : public ::testing::Test {
 protected:
  void SetUp() override {
    setParameter(kKVTestGainParam_Gain, 0.5f);
    setParameter(kKVTestGainParam_Mode, 1.0f);
  }
  void TearDown() override {
    if (state != nullptr) CFRelease(state);
  }
  void setParameter(AudioUnitParameterID inID, AudioUnitParameterValue inValue) {
    ASSERT_EQ(AudioUnitSetParameter(unit, inID, kAudioUnitScope_Global, 0, inValue, 0), noErr);
  }
  AudioUnitParameterValue parameter(AudioUnitParameterID inID) {
    AudioUnitParameterValue value = 0;
    EXPECT_EQ(AudioUnitGetParameter(unit, inID, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
  }
  // The property hands over a reference that the caller owns; the tests keep it in state so that
  // TearDown releases it. The cast drops const because later tests edit the dictionary in place.
  CFMutableDictionaryRef save() {
    CFPropertyListRef saved = nullptr;
    UInt32 size = sizeof saved;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size),
              noErr);
    return static_cast<CFMutableDictionaryRef>(const_cast<void*>(saved));
  }
  // The property's value is the reference itself, so the call passes the address of the pointer
  // and the pointer's size.
  OSStatus restore(CFPropertyListRef inState) {
    return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &inState,
                                sizeof inState);
  }
  void replaceData(const std::vector<UInt8>& inBytes) {
    CFDataRef data = CFDataCreate(nullptr, inBytes.data(), CFIndex(inBytes.size()));
    // The dictionary retains the data, so the local reference can be released straight after.
    CFDictionarySetValue(state, CFSTR("data"), data);
    CFRelease(data);
  }
  SInt64 number(CFStringRef inKey) {
    // -1 stays if the number cannot be read, and no saved field is expected to be negative.
    SInt64 value = -1;
    const void* found = CFDictionaryGetValue(state, inKey);
    EXPECT_NE(found, nullptr);
    CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt64Type, &value);
    return value;
  }
  // Copies the bytes, because the pointer from CFDataGetBytePtr is valid only while the data lives
  // and replaceData drops that data from the dictionary.
  std::vector<UInt8> savedData() {
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, CFSTR("data")));
    const UInt8* bytes = CFDataGetBytePtr(data);
    return {bytes, bytes + CFDataGetLength(data)};
  }

  OpenUnit<KVTestGain> unit;
  CFMutableDictionaryRef state = nullptr;
};

TEST_F(State, SavesIdentityAndBigEndianParameterWords) {
  state = save();
  ASSERT_NE(state, nullptr);
  const AudioComponentDescription description = testDescription(0);
  EXPECT_EQ(number(CFSTR("type")), SInt64(description.componentType));
  EXPECT_EQ(number(CFSTR("manufacturer")), SInt64(fourCharCode("KVts")));
  // The same value that KVTestGain::Version returns.
  EXPECT_EQ(number(CFSTR("version")), 0x10200);
  EXPECT_NE(CFDictionaryGetValue(state, CFSTR("name")), nullptr);

  // Global element 0: two parameters, each (ID, float bits).
  const std::vector<UInt8> expected = {0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0,    2,    0, 0,
                                       0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 1, 0x3F, 0x80, 0, 0};
  // Seven words, 28 bytes: two zero words for scope and element, the count 2, then ID 0 with
  // 0x3F000000 (0.5) and ID 1 with 0x3F800000 (1.0).
  EXPECT_EQ(savedData(), expected);
}

TEST_F(State, RestoreBringsBackTheSavedValues) {
  state = save();
  // Both parameters move away from the saved values, so the restore has to write each of them.
  setParameter(kKVTestGainParam_Gain, 2.0f);
  setParameter(kKVTestGainParam_Mode, 0.0f);
  ASSERT_EQ(restore(state), noErr);
  EXPECT_EQ(parameter(kKVTestGainParam_Gain), 0.5f);
  EXPECT_EQ(parameter(kKVTestGainParam_Mode), 1.0f);
}

TEST_F(State, UnknownParametersInTheDataAreSkipped) {
  state = save();
  std::vector<UInt8> bytes;
  // Scope 0, element 0 and two pairs: ID 9 with 7.0, then ID 0 with 1.5. The unknown pair comes
  // first, so the reader must step over its 8 bytes to find the gain.
  for (UInt32 word : {0u, 0u, 2u, 9u, std::bit_cast<UInt32>(7.0f), 0u, std::bit_cast<UInt32>(1.5f)})
    appendWord(bytes, word);
  replaceData(bytes);
  ASSERT_EQ(restore(state), noErr);
  EXPECT_EQ(parameter(kKVTestGainParam_Gain), 1.5f);
}

TEST_F(State, ForeignTruncatedOrMalformedStatesAreRefusedAndChangeNothing) {
  // Each case spoils a fresh copy of the saved state.
  const std::vector<UInt8> good = [&] {
    state = save();
    return savedData();
  }();
  // The lengths below cut at different places: 4 leaves one word, 11 breaks the count, 20 keeps
  // the gain pair but loses the mode pair, and 27 lacks one last byte.
  auto truncated = [&](size_t inLength) { return std::vector<UInt8>(good.begin(), good.begin() + inLength); };
  std::vector<UInt8> hugeCount = good;
  // Byte 11 is the low byte of the count. 200 pairs would need 1600 bytes, but only 16 follow.
  hugeCount[11] = 200;
  std::vector<UInt8> notANumber = good;
  // Bytes 16 to 19 hold the gain's value; 7F C0 00 00 is a NaN.
  notANumber[16] = 0x7F;
  notANumber[17] = 0xC0;

  const std::vector<std::vector<UInt8>> badData = {
      truncated(4), truncated(11), truncated(20), truncated(good.size() - 1), hugeCount, notANumber};
  // Neither the saved 0.5 nor the default. The 20-byte case still holds a complete gain pair, so a
  // restore that applied pairs before checking all the data would turn 1.25 into 0.5.
  setParameter(kKVTestGainParam_Gain, 1.25f);
  for (const auto& bytes : badData) {
    replaceData(bytes);
    EXPECT_EQ(restore(state), kAudioUnitErr_InvalidPropertyValue) << bytes.size();
    EXPECT_EQ(parameter(kKVTestGainParam_Gain), 1.25f);
  }

  // Sound data goes back in, so the next refusals come from the subtype alone: first a foreign
  // one, then none at all.
  replaceData(good);
  const SInt32 otherSubType = SInt32(fourCharCode("zzzz"));
  CFNumberRef other = CFNumberCreate(nullptr, kCFNumberSInt32Type, &otherSubType);
  CFDictionarySetValue(state, CFSTR("subtype"), other);
  CFRelease(other);
  EXPECT_EQ(restore(state), kAudioUnitErr_InvalidPropertyValue);
  CFDictionaryRemoveValue(state, CFSTR("subtype"));
  EXPECT_EQ(restore(state), kAudioUnitErr_InvalidPropertyValue);
  // A value of the wrong type and a null reference must be refused before anything is looked up in
  // them.
  EXPECT_EQ(restore(CFSTR("not a dictionary")), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(restore(nullptr), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(parameter(kKVTestGainParam_Gain), 1.25f);
}

}  // namespace
