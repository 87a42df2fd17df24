/*
 * Implements immutable strings as reference-counted objects that keep their text as UTF-8. The
 * create functions check the bytes against the requested encoding and then store them unchanged,
 * so the readers walk one sequence at a time and convert nothing. Constants take another route:
 * they are interned in a process-wide table behind a mutex without being checked, which is why the
 * walking code has to cope with malformed bytes. Functions that read a string first resolve the
 * reference through text() and return early when it yields null.
 */
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CFRuntime.h"

struct KVCFString : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kStringTypeID;
  KVCFString(std::string text, bool immortal) : Object(kTypeID, immortal), utf8(std::move(text)) {}

  // The cast is unchecked, so the caller must have established that both objects are strings.
  bool equals(const Object& other) const override { return utf8 == static_cast<const KVCFString&>(other).utf8; }
  CFHashCode hash() const override { return kvcf::hashBytes(utf8.data(), utf8.size()); }

  // Const because copies share the object and CFStringGetCStringPtr hands out pointers into this
  // buffer; they stay valid only while the object lives.
  const std::string utf8;
};

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when it is malformed
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t sequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  uint32_t codePoint;
  // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so they end in
  // the last branch, together with stray continuation bytes 80 to BF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop: a sequence cut off by the end of the text is malformed, and its
  // missing bytes must not be read.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and then 0x20AC.
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length: the lowest code point that needs that many bytes. E0 80 80 decodes to 0,
  // which is below 0x800, so it is rejected.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Steps over one character; a malformed byte (possible only in a CFSTR
// literal, which is not checked) counts as one character.
size_t characterLength(std::string_view text, size_t i) {
  const size_t length = sequenceLength(text, i);
  return length == 0 ? 1 : length;
}

bool isValidUTF8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = sequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool isASCII(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isSingleByteEncoding(CFStringEncoding encoding) {
  return encoding == kCFStringEncodingASCII || encoding == kCFStringEncodingMacRoman;
}

// Whether the bytes are text in the encoding (stored as they are: UTF-8 or its ASCII subset).
bool isValidIn(std::string_view bytes, CFStringEncoding encoding) {
  if (encoding == kCFStringEncodingUTF8) return isValidUTF8(bytes);
  // MacRoman passes only as pure ASCII, because its bytes from 0x80 up would have to be converted
  // before they could be stored as UTF-8.
  return isSingleByteEncoding(encoding) && isASCII(bytes);
}

// The result is borrowed from the string object and is null when the cast does not yield a string.
const std::string* text(CFStringRef string) {
  const auto* s = kvcf::cast<KVCFString>(string);
  return s == nullptr ? nullptr : &s->utf8;
}

CFStringRef create(std::string_view bytes, CFStringEncoding encoding) {
  if (!isValidIn(bytes, encoding)) return nullptr;
  return new KVCFString(std::string(bytes), false);
}

// Leaves bytes from 0x80 up alone, so folding cannot damage a multi-byte character; É and é stay
// different.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The result ends at the first NUL, because it is rebuilt from the C string.
std::string kvcf::stringOf(CFStringRef string) {
  const std::string* s = text(string);
  return s == nullptr ? std::string() : std::string(s->c_str());
}

CFTypeID CFStringGetTypeID(void) { return KVCFString::kTypeID; }

CFStringRef KVCFStringMakeConstant(const char* cStr) {
  using Table = std::unordered_map<std::string, CFStringRef>;
  // Never destroyed: constants must outlive every static destructor.
  static auto* table = new Table;
  static auto* mutex = new std::mutex;
  if (cStr == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(*mutex);
  // Keyed by content, so equal literals from different places share one object. The null
  // placeholder is replaced under the same lock, before another thread can see it.
  auto [it, inserted] = table->try_emplace(cStr, nullptr);
  if (inserted) it->second = new KVCFString(it->first, true);
  return it->second;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  if (cStr == nullptr) return nullptr;
  return create(cStr, encoding);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean) {
  // Null bytes with a count of zero are accepted and stand for empty text.
  if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
  return create(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(numBytes)), encoding);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
  // Strings are immutable, so a copy is the same object.
  if (text(theString) == nullptr) return nullptr;
  return static_cast<CFStringRef>(CFRetain(theString));
}

// Counts UTF-16 code units by walking the whole text: "a", "é" and one emoji take 1 + 2 + 4 = 7
// bytes but count as 1 + 1 + 2 = 4.
CFIndex CFStringGetLength(CFStringRef theString) {
  const std::string* s = text(theString);
  if (s == nullptr) return 0;
  CFIndex units = 0;
  for (size_t i = 0; i < s->size();) {
    const size_t length = characterLength(*s, i);
    units += length == 4 ? 2 : 1;  // four-byte sequences need a surrogate pair
    i += length;
  }
  return units;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  if (length < 0) return kCFNotFound;
  // Three bytes per unit is the worst case, since a four-byte sequence already counts as two
  // units. The terminating NUL is not included, so a buffer needs one byte more.
  return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  const std::string* s = text(theString);
  if (s == nullptr || buffer == nullptr || bufferSize <= 0) return false;
  if (encoding != kCFStringEncodingUTF8 && !isSingleByteEncoding(encoding)) {
    buffer[0] = '\0';
    return false;
  }
  // One byte is kept for the NUL. With bufferSize 4 and "aé€" (1 + 2 + 3 bytes), room is 3; used
  // reaches 3 after "é", the euro sign does not fit, and the result is "aé" and false.
  const size_t room = static_cast<size_t>(bufferSize) - 1;
  size_t used = 0;
  bool representable = true;
  while (used < s->size()) {
    const size_t length = characterLength(*s, used);
    if (encoding != kCFStringEncodingUTF8 && static_cast<unsigned char>((*s)[used]) >= 0x80) {
      representable = false;
      break;
    }
    if (used + length > room) break;
    used += length;
  }
  // Reached on failure too, so the buffer then holds a terminated prefix that ends on a character
  // boundary.
  s->copy(buffer, used);
  buffer[used] = '\0';
  return representable && used == s->size();
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  const std::string* s = text(theString);
  if (s == nullptr) return nullptr;
  // The stored bytes serve for the single-byte encodings only when all are ASCII. The pointer
  // belongs to the string and must not be freed.
  if (encoding == kCFStringEncodingUTF8 || (isSingleByteEncoding(encoding) && isASCII(*s))) return s->c_str();
  return nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFOptionFlags compareOptions) {
  const std::string* a = text(theString1);
  const std::string* b = text(theString2);
  if (a == nullptr || b == nullptr) {
    // Both pointers can only be equal here when both are null, so two non-strings compare equal
    // and a single one sorts first.
    if (a == b) return kCFCompareEqualTo;
    return a == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  const bool fold = (compareOptions & kCFCompareCaseInsensitive) != 0;
  const size_t n = std::min(a->size(), b->size());
  for (size_t i = 0; i < n; ++i) {
    // UTF-8 byte order is code point order.
    auto ca = static_cast<unsigned char>(fold ? asciiLower((*a)[i]) : (*a)[i]);
    auto cb = static_cast<unsigned char>(fold ? asciiLower((*b)[i]) : (*b)[i]);
    if (ca != cb) return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  // The common part matched, so the shorter string sorts first: "ab" comes before "abc".
  if (a->size() == b->size()) return kCFCompareEqualTo;
  return a->size() < b->size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}
