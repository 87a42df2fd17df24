// A refused state explained by holding it against the effect's own state: the first key that
// differs is named, in the order an effect checks them.
#include "cf_ref.h"
#include "state_refusal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

using namespace kvhost;

namespace {

using Dictionary = CFRef<CFMutableDictionaryRef>;

// A four-character code as the 32-bit number a state holds.
constexpr SInt32 code(const char (&text)[5]) {
  // The first character lands in the highest byte, so "aufx" becomes 0x61756678. Going through
  // uint8_t keeps a negative char from spreading sign bits over the other bytes. The char[5]
  // parameter accepts just four characters and their terminator.
  return static_cast<SInt32>((std::uint32_t(std::uint8_t(text[0])) << 24) |
                             (std::uint32_t(std::uint8_t(text[1])) << 16) |
                             (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3])));
}

// Adds the key or replaces its value, which lets the cases below overwrite entries of a copied
// state. The dictionary's callbacks retain the number, so it outlives the local reference.
void set_number(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) {
  CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
  CFDictionarySetValue(dictionary, key, number.get());
}

void set_data(CFMutableDictionaryRef dictionary, CFStringRef key, const std::vector<UInt8>& bytes) {
  CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
  CFDictionarySetValue(dictionary, key, data.get());
}

void append_word(std::vector<UInt8>& bytes, std::uint32_t word) {
  // Highest byte first whatever the machine's own order: 0x3F800000 is appended as 3F 80 00 00.
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(word >> shift));
}

// One block of two global parameters, 0 and 6, the second holding `value_bits`.
std::vector<UInt8> parameter_data(std::uint32_t value_bits = 0x3F800000) {
  std::vector<UInt8> bytes;
  // Seven words, 28 bytes: scope 0, element 0, a count of 2, then parameter 0 with 0.5
  // (0x3F000000) and parameter 6 with value_bits, by default 1.0. The byte offsets expected in the
  // cases below follow from this layout.
  for (std::uint32_t word : {0u, 0u, 2u, 0u, 0x3F000000u, 6u, value_bits}) append_word(bytes, word);
  return bytes;
}

// What an effect of type 'aufx', subtype 'Dorn', maker 'KVsu' saves: its identity, parameter data
// and two records of its own.
Dictionary own_state() {
  // The type callbacks make the dictionary retain its values and compare keys by content.
  Dictionary state(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
  set_number(state.get(), CFSTR("type"), code("aufx"));
  set_number(state.get(), CFSTR("subtype"), code("Dorn"));
  set_number(state.get(), CFSTR("manufacturer"), code("KVsu"));
  set_number(state.get(), CFSTR("version"), 0x20200);
  CFDictionarySetValue(state.get(), CFSTR("name"), CFSTR("Dorn"));
  set_data(state.get(), CFSTR("data"), parameter_data());
  set_data(state.get(), CFSTR("record_1"), std::vector<UInt8>(64, 1));
  set_data(state.get(), CFSTR("record_2"), std::vector<UInt8>(64, 2));
  return state;
}

}  // namespace

TEST(StateRefusal, NamesTheFirstKeyThatDiffersFromTheEffectsOwn) {
  // change labels the case when it fails, apply damages a copy of the effect's own state, and
  // reason is the exact sentence expected back.
  struct Case {
    const char* change;
    std::function<void(CFMutableDictionaryRef)> apply;
    const char* reason;
  };
  // The cases follow the order of the checks: identity, parameter data, then records. Where a case
  // plants two faults, the expected reason shows which check comes first. The value that is not
  // finite, 0x7FC00000, is a quiet NaN.
  const Case cases[] = {
      {"another subtype", [](auto s) { set_number(s, CFSTR("subtype"), code("Pell")); },
       "its 'subtype' is 'Pell', this effect's 'Dorn'"},
      {"no maker", [](auto s) { CFDictionaryRemoveValue(s, CFSTR("manufacturer")); },
       "it has no number under 'manufacturer'"},
      {"identity before records",
       [](auto s) {
         // The type is wrong and a record is gone as well; naming the type proves that identity is
         // looked at before the records.
         set_number(s, CFSTR("type"), code("aumu"));
         CFDictionaryRemoveValue(s, CFSTR("record_1"));
       },
       "its 'type' is 'aumu', this effect's 'aufx'"},
      {"no parameter data", [](auto s) { CFDictionarySetValue(s, CFSTR("data"), CFSTR("text")); },
       "it has no parameter data under 'data'"},
      {"a block cut short",
       [](auto s) {
         auto bytes = parameter_data();
         // Leaves 27 of the 28 bytes, so the last value of the block that starts at byte 0 is
         // incomplete.
         bytes.pop_back();
         set_data(s, CFSTR("data"), bytes);
       },
       "'data' is cut short in the block at byte 0"},
      {"a header cut short",
       [](auto s) {
         auto bytes = parameter_data();
         // Four bytes after a complete block start a second one at byte 28, too short for the
         // three words of its header.
         bytes.insert(bytes.end(), {0, 0, 0, 0});
         set_data(s, CFSTR("data"), bytes);
       },
       "'data' is cut short in the block at byte 28"},
      {"a value that is not finite", [](auto s) { set_data(s, CFSTR("data"), parameter_data(0x7FC00000)); },
       "'data' gives parameter 6 a value that is not finite"},
      {"no first record", [](auto s) { CFDictionaryRemoveValue(s, CFSTR("record_1")); }, "it has no 'record_1'"},
      {"a short second record", [](auto s) { set_data(s, CFSTR("record_2"), std::vector<UInt8>(63, 2)); },
       "'record_2' holds 63 bytes where the effect saves 64"},
      {"the first record of two faults",
       [](auto s) {
         // Damages record_2 before record_1, yet record_1 must be named, so the order in which the
         // changes were made plays no part.
         CFDictionaryRemoveValue(s, CFSTR("record_2"));
         set_number(s, CFSTR("record_1"), 1);
       },
       "'record_1' is not of the type the effect saves there"},
  };
  const auto own = own_state();
  for (const auto& c : cases) {
    // A fresh copy per case keeps one case's damage out of the next. The copy is shallow, which is
    // enough because the cases replace or remove whole values and do not edit them in place. A
    // capacity of 0 sets no limit on added keys.
    Dictionary state(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, own.get()));
    c.apply(state.get());
    EXPECT_EQ(explain_refused_state(state.get(), own.get()), c.reason) << c.change;
  }
}

TEST(StateRefusal, NothingToNameWhereTheStateLooksLikeTheEffectsOwn) {
  const auto own = own_state();
  Dictionary state(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, own.get()));
  set_data(state.get(), CFSTR("record_1"), std::vector<UInt8>(100, 1));  // longer is no fault
  CFDictionaryRemoveValue(state.get(), CFSTR("version"));                // nor is what goes unchecked
  // An empty result means that no difference was found to name, which is distinct from an empty
  // reason.
  EXPECT_EQ(explain_refused_state(state.get(), own.get()), std::nullopt);
  // A state of the wrong type altogether gets a reason of its own, before any key is looked up.
  EXPECT_EQ(explain_refused_state(CFSTR("a string"), own.get()), "it is not a dictionary");
}
