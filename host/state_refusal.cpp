/*
 * Looks for the first difference between a given state and one the effect saved itself, and puts
 * it into words. It goes from the identity numbers to the layout of the parameter data and then to
 * the presence, type and length of the effect's other keys. Each step returns a reason or nothing,
 * and the first reason ends the search.
 */
#include "state_refusal.h"

#include "cf_ref.h"
#include "hosted_effect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace kvhost {
namespace {

const char* const kIdentityKeys[] = {"type", "subtype", "manufacturer"};
// Saved by every effect, checked by none.
const std::set<std::string> kUncheckedKeys = {"type", "subtype", "manufacturer", "version", "name", "data"};

CFRef<CFStringRef> make_key(const std::string& name) {
  return CFRef<CFStringRef>(CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8));
}

// The result is borrowed from the dictionary and must not be released or outlive it; null means
// the key is absent.
const void* value_of(CFDictionaryRef dictionary, const std::string& name) {
  return CFDictionaryGetValue(dictionary, make_key(name).get());
}

// CFNumberGetValue returns false when a conversion loses something, so 1.5 counts as no number
// here.
std::optional<SInt64> number_of(const void* value) {
  SInt64 number = 0;
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number))
    return std::nullopt;
  return number;
}

std::uint32_t big_endian_word(const UInt8* bytes) {
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
         std::uint32_t(bytes[3]);
}

std::optional<std::string> explain_identity(CFDictionaryRef state, CFDictionaryRef own) {
  for (const char* key : kIdentityKeys) {
    const auto given = number_of(value_of(state, key));
    const auto expected = number_of(value_of(own, key));
    if (!given) return "it has no number under '" + std::string(key) + "'";
    // Only the low 32 bits count, so a code stored as a negative signed number still equals its
    // unsigned form: -1 matches 4294967295.
    if (expected && static_cast<std::uint32_t>(*given) != static_cast<std::uint32_t>(*expected))
      return "its '" + std::string(key) + "' is '" + four_char_code(static_cast<OSType>(*given)) +
             "', this effect's '" + four_char_code(static_cast<OSType>(*expected)) + "'";
  }
  return std::nullopt;
}

// The parameter data: blocks of scope, element and count, then count pairs of ID and value, all
// 32-bit big-endian words.
std::optional<std::string> explain_parameter_data(CFDictionaryRef state) {
  const void* value = value_of(state, "data");
  if (!value || CFGetTypeID(value) != CFDataGetTypeID()) return std::string("it has no parameter data under 'data'");
  const auto data = static_cast<CFDataRef>(value);
  const UInt8* bytes = CFDataGetBytePtr(data);
  const auto length = static_cast<std::size_t>(CFDataGetLength(data));
  for (std::size_t offset = 0; offset < length;) {
    const std::size_t block = offset;
    // With fewer than 12 bytes left there is no whole block header to read, so the count stays 0
    // and the length test below reports the cut.
    const std::uint32_t count = length - offset >= 12 ? big_endian_word(bytes + offset + 8) : 0;
    offset += 12;
    // The first half guards the unsigned subtraction in the second. For 20 bytes with a count of
    // 2, 8 bytes remain after the header, room for one pair, so the block at byte 0 is reported.
    if (offset > length || count > (length - offset) / 8)
      return "'data' is cut short in the block at byte " + std::to_string(block);
    for (std::uint32_t i = 0; i < count; ++i, offset += 8)
      if (!std::isfinite(std::bit_cast<float>(big_endian_word(bytes + offset + 4))))
        return "'data' gives parameter " + std::to_string(big_endian_word(bytes + offset)) +
               " a value that is not finite";
  }
  return std::nullopt;
}

std::optional<std::string> explain_own_key(CFDictionaryRef state, CFDictionaryRef own, const std::string& key) {
  const void* expected = value_of(own, key);
  const void* given = value_of(state, key);
  if (!given) return "it has no '" + key + "'";
  if (CFGetTypeID(given) != CFGetTypeID(expected)) return "'" + key + "' is not of the type the effect saves there";
  if (CFGetTypeID(given) == CFDataGetTypeID()) {
    const CFIndex have = CFDataGetLength(static_cast<CFDataRef>(given));
    const CFIndex want = CFDataGetLength(static_cast<CFDataRef>(expected));
    // Only a shorter value is reported; a longer one passes.
    if (have < want)
      return "'" + key + "' holds " + std::to_string(have) + " bytes where the effect saves " + std::to_string(want);
  }
  return std::nullopt;
}

// A CFDictionary has no fixed key order, so the names are sorted to make the same state give the
// same reason each time.
std::vector<std::string> own_keys(CFDictionaryRef own) {
  std::vector<const void*> keys(static_cast<std::size_t>(CFDictionaryGetCount(own)));
  CFDictionaryGetKeysAndValues(own, keys.data(), nullptr);
  std::vector<std::string> names;
  for (const void* key : keys)
    if (CFGetTypeID(key) == CFStringGetTypeID()) {
      std::string name = to_std_string(static_cast<CFStringRef>(key));
      if (!kUncheckedKeys.count(name)) names.push_back(name);
    }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::optional<std::string> explain_refused_state(CFPropertyListRef state, CFDictionaryRef own) {
  if (!state || CFGetTypeID(state) != CFDictionaryGetTypeID()) return std::string("it is not a dictionary");
  const auto dictionary = static_cast<CFDictionaryRef>(state);
  if (auto why = explain_identity(dictionary, own)) return why;
  if (auto why = explain_parameter_data(dictionary)) return why;
  // Only the effect's own keys are walked, so extra keys in the given state are not reported.
  for (const auto& key : own_keys(own))
    if (auto why = explain_own_key(dictionary, own, key)) return why;
  return std::nullopt;
}

}  // namespace kvhost
