// Parameter storage: values kept as given, non-finite values refused,
// addresses checked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KVTestGain.h"
#include "UnitTesting.h"

namespace {

// Each test opens its own KVTestGain, so a value set in one test cannot reach the next.
class Parameters : public ::testing::Test {
 protected:
  AudioUnitParameterValue gain() {
    // -99 is none of the values stored by these tests, so a get that returns noErr without writing
    // shows up in the comparison.
    AudioUnitParameterValue value = -99;
    EXPECT_EQ(AudioUnitGetParameter(unit, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
  }
  OSStatus setGain(AudioUnitParameterValue inValue) {
    return AudioUnitSetParameter(unit, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0, inValue, 0);
  }
  OpenUnit<KVTestGain> unit;
};

TEST_F(Parameters, ConstructorDefaultsAreStored) { EXPECT_EQ(gain(), 1.0f); }

TEST_F(Parameters, ValuesOutsideTheRangeAreKeptAsGiven) {
  // The declared range is 0 to 2, so 5, -3 and 1e30 would come back changed if the set clamped
  // them.
  for (AudioUnitParameterValue value : {5.0f, -3.0f, 0.25f, 1e30f}) {
    ASSERT_EQ(setGain(value), noErr);
    EXPECT_EQ(gain(), value);
  }
}

TEST_F(Parameters, NonFiniteValuesAreRefusedAndChangeNothing) {
  // 0.5 differs from the default 1, so a refused set that fell back to the default would show too.
  ASSERT_EQ(setGain(0.5f), noErr);
  constexpr auto inf = std::numeric_limits<AudioUnitParameterValue>::infinity();
  for (AudioUnitParameterValue value : {std::nanf(""), inf, -inf}) {
    EXPECT_EQ(setGain(value), kAudioUnitErr_InvalidParameterValue);
    EXPECT_EQ(gain(), 0.5f);
  }
}

TEST_F(Parameters, UnknownAddressesAreRefused) {
  struct Case {
    AudioUnitParameterID id;
    AudioUnitScope scope;
    AudioUnitElement element;
    OSStatus expected;
  };
  // Input element 0 exists but holds no parameter 0, so the parameter is at fault. Output element
  // 1 holds none either, yet the element is reported, so the element check comes first.
  const Case cases[] = {
      {2, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidParameter},
      {0, kAudioUnitScope_Input, 0, kAudioUnitErr_InvalidParameter},
      {0, kAudioUnitScope_Global, 1, kAudioUnitErr_InvalidElement},
      {0, kAudioUnitScope_Output, 1, kAudioUnitErr_InvalidElement},
      {0, 9, 0, kAudioUnitErr_InvalidScope},
  };
  for (const Case& c : cases) {
    AudioUnitParameterValue value = 0;
    EXPECT_EQ(AudioUnitGetParameter(unit, c.id, c.scope, c.element, &value), c.expected) << c.id;
    EXPECT_EQ(AudioUnitSetParameter(unit, c.id, c.scope, c.element, 1.0f, 0), c.expected) << c.id;
  }
}

}  // namespace
