/*
 * Converts between CF objects and XML property lists, using libplist for the XML itself. Writing
 * builds a libplist tree from the objects and serialises it. Reading checks the size and the
 * strict XML form first, then parses and builds objects from the tree. Both directions recurse
 * through dictionaries and arrays with a depth count, and one value that cannot be converted fails
 * the whole operation. Smart pointers own the half-built trees and objects, so early returns
 * release them.
 */
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/CFString.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CFErrorMake.h"
#include "PropertyListChecker.h"

namespace {

constexpr int kMaxDepth = 64;
constexpr CFIndex kMaxInputBytes = 16 << 20;

// Frees a whole tree from its root, so it may hold a root or a detached node but not a child
// already given to a parent.
struct PlistFree {
  void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Holds one reference. A unique_ptr skips its deleter for null, so failed conversions can be
// stored and tested afterwards.
struct CFReleaser {
  void operator()(const void* cf) const { CFRelease(cf); }
};
using CFPtr = std::unique_ptr<const void, CFReleaser>;

// ---- writing ---------------------------------------------------------------

plist_t toPlist(CFTypeRef cf, int depth);

// Returns a detached node owned by the caller, or null if a key or value cannot be written.
plist_t dictionaryToPlist(CFDictionaryRef dict, int depth) {
  const CFIndex count = CFDictionaryGetCount(dict);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  // The views borrow the characters of the dictionary's own key strings, which stay alive for the
  // length of this call.
  std::vector<std::pair<std::string_view, const void*>> entries;
  for (CFIndex i = 0; i < count; ++i) {
    const char* key = CFStringGetCStringPtr(static_cast<CFStringRef>(keys[i]), kCFStringEncodingUTF8);
    if (key == nullptr) return nullptr;  // property-list keys are strings
    entries.emplace_back(key, values[i]);
  }
  // Sorted keys make the same dictionary always give the same bytes.
  std::sort(entries.begin(), entries.end());
  PlistPtr node(plist_new_dict());
  for (const auto& [key, value] : entries) {
    plist_t child = toPlist(value, depth + 1);
    if (child == nullptr) return nullptr;
    // The parent takes ownership of the child, so freeing node on a later failure frees the
    // children added so far.
    plist_dict_set_item(node.get(), std::string(key).c_str(), child);
  }
  return node.release();
}

plist_t arrayToPlist(CFArrayRef array, int depth) {
  PlistPtr node(plist_new_array());
  for (CFIndex i = 0, n = CFArrayGetCount(array); i < n; ++i) {
    plist_t child = toPlist(CFArrayGetValueAtIndex(array, i), depth + 1);
    if (child == nullptr) return nullptr;
    plist_array_append_item(node.get(), child);
  }
  return node.release();
}

plist_t numberToPlist(CFNumberRef number) {
  // Each kind is fetched in the widest form of its own class, which is exact, so the result of
  // CFNumberGetValue need not be checked.
  if (CFNumberIsFloatType(number)) {
    Float64 value = 0;
    CFNumberGetValue(number, kCFNumberFloat64Type, &value);
    return plist_new_real(value);
  }
  SInt64 value = 0;
  CFNumberGetValue(number, kCFNumberSInt64Type, &value);
  // The library keeps integers as 64-bit two's complement words.
  return plist_new_uint(static_cast<uint64_t>(value));
}

// Containers nest at most kMaxDepth deep, as the reader accepts them.
plist_t toPlist(CFTypeRef cf, int depth) {
  const CFTypeID type = CFGetTypeID(cf);
  // The root is at depth 0, so a container at depth 63 is written and one at 64 is refused. A
  // plain value at depth 64 still passes.
  if ((type == CFDictionaryGetTypeID() || type == CFArrayGetTypeID()) && depth >= kMaxDepth) return nullptr;
  if (type == CFDictionaryGetTypeID()) return dictionaryToPlist(static_cast<CFDictionaryRef>(cf), depth);
  if (type == CFArrayGetTypeID()) return arrayToPlist(static_cast<CFArrayRef>(cf), depth);
  if (type == CFStringGetTypeID())
    return plist_new_string(CFStringGetCStringPtr(static_cast<CFStringRef>(cf), kCFStringEncodingUTF8));
  if (type == CFNumberGetTypeID()) return numberToPlist(static_cast<CFNumberRef>(cf));
  if (type == CFBooleanGetTypeID()) return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(cf)));
  if (type == CFDataGetTypeID()) {
    const auto data = static_cast<CFDataRef>(cf);
    return plist_new_data(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                          static_cast<uint64_t>(CFDataGetLength(data)));
  }
  return nullptr;
}

// ---- reading ---------------------------------------------------------------

CFTypeRef fromPlist(plist_t node, CFOptionFlags options, int depth);

// Keys and values are collected first, so a failure part way leaves no partial dictionary behind.
// The caller owns the result.
CFTypeRef dictionaryFromPlist(plist_t node, CFOptionFlags options, int depth) {
  std::vector<CFPtr> keys, values;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  bool ok = iter != nullptr;
  while (ok) {
    char* key = nullptr;
    plist_t child = nullptr;
    plist_dict_next_item(node, iter, &key, &child);
    // The iterator marks the end with null pointers. The key is a copy made by the library and has
    // to be freed here on each path.
    if (key == nullptr || child == nullptr) {
      std::free(key);
      break;
    }
    keys.emplace_back(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    std::free(key);
    values.emplace_back(fromPlist(child, options, depth + 1));
    // A failed child ends the loop, but the iterator is still freed before returning.
    ok = keys.back() != nullptr && values.back() != nullptr;
  }
  std::free(iter);
  if (!ok) return nullptr;
  std::vector<const void*> k, v;
  for (size_t i = 0; i < keys.size(); ++i) {
    k.push_back(keys[i].get());
    v.push_back(values[i].get());
  }
  // Both other options give mutable containers. In each case the dictionary retains its entries,
  // and the references held by the vectors are dropped on return.
  if (options == kCFPropertyListImmutable)
    return CFDictionaryCreate(nullptr, k.data(), v.data(), static_cast<CFIndex>(k.size()),
                              &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (size_t i = 0; i < k.size(); ++i) CFDictionarySetValue(dict, k[i], v[i]);
  return dict;
}

CFTypeRef arrayFromPlist(plist_t node, CFOptionFlags options, int depth) {
  const uint32_t count = plist_array_get_size(node);
  std::vector<CFPtr> items;
  std::vector<const void*> values;
  for (uint32_t i = 0; i < count; ++i) {
    // Each item is owned by the vector as soon as it is made, so the early return below releases
    // the earlier ones.
    items.emplace_back(fromPlist(plist_array_get_item(node, i), options, depth + 1));
    if (items.back() == nullptr) return nullptr;
    values.push_back(items.back().get());
  }
  if (options == kCFPropertyListImmutable)
    return CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (const void* value : values) CFArrayAppendValue(array, value);
  return array;
}

// Null means failure, and each container passes it up to the root. A node at depth 64 is still
// converted, which leaves room for values inside 64 nested containers.
CFTypeRef fromPlist(plist_t node, CFOptionFlags options, int depth) {
  if (node == nullptr || depth > kMaxDepth) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT:
      return dictionaryFromPlist(node, options, depth);
    case PLIST_ARRAY:
      return arrayFromPlist(node, options, depth);
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (text == nullptr) return nullptr;
      return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text), static_cast<CFIndex>(length),
                                     kCFStringEncodingUTF8, false);
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value ? kCFBooleanTrue : kCFBooleanFalse;
    }
    case PLIST_UINT: {
      uint64_t bits = 0;
      plist_get_uint_val(node, &bits);
      // Reads the 64-bit word as signed, the reverse of numberToPlist: 18446744073709551615
      // becomes -1.
      const auto value = static_cast<SInt64>(bits);
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }
    case PLIST_REAL: {
      Float64 value = 0;
      plist_get_real_val(node, &value);
      return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      const auto* begin = reinterpret_cast<const UInt8*>(bytes);
      // Data is the one leaf that this option makes mutable; strings and numbers are built the
      // same way for each option.
      if (options == kCFPropertyListMutableContainersAndLeaves) {
        CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
        CFDataAppendBytes(data, begin, static_cast<CFIndex>(length));
        return data;
      }
      // For empty data the library's pointer is not relied on; CFDataCreate accepts null with
      // length 0.
      return CFDataCreate(nullptr, length > 0 ? begin : nullptr, static_cast<CFIndex>(length));
    }
    default:
      return nullptr;  // dates and keyed-archive references have no type here
  }
}

// Returns null so that callers can report and return in one statement.
CFPropertyListRef fail(CFErrorRef* error, CFIndex code, const char* description) {
  kvcf::setError(error, kCFErrorDomainCocoa, code, description);
  return nullptr;
}

}  // namespace

// The caller owns the result. The options argument is ignored.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags, CFErrorRef* error) {
  if (format != kCFPropertyListXMLFormat_v1_0)
    return static_cast<CFDataRef>(
        fail(error, kCFPropertyListWriteStreamError, "Only XML property lists can be written."));
  PlistPtr root(toPlist(propertyList, 0));
  if (root == nullptr)
    return static_cast<CFDataRef>(
        fail(error, kCFPropertyListWriteStreamError, "The object is not a valid property list."));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (xml == nullptr)
    return static_cast<CFDataRef>(
        fail(error, kCFPropertyListWriteStreamError, "The property list could not be written."));
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml), length);
  // CFDataCreate has copied the bytes, so the library's buffer can go, through the library's own
  // release function.
  plist_to_xml_free(xml);
  return data;
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
  // Zero is also the length of an object that is not data, so that case is reported as empty.
  const CFIndex length = CFDataGetLength(data);
  if (length == 0) return fail(error, kCFPropertyListReadCorruptError, "The data is empty.");
  // Tested before the bytes are copied. The limit of 16777216 bytes also keeps the 32-bit length
  // passed to the parser from being cut short.
  if (length > kMaxInputBytes) return fail(error, kCFPropertyListReadCorruptError, "The property list is too large.");
  // A terminated copy: the parser must never look past the bytes it was given.
  const std::string xml(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(length));
  // Runs ahead of the parser, so input that is malformed or nested too deeply does not reach it.
  if (!kvcf::isStrictXMLPropertyList(xml, kMaxDepth))
    return fail(error, kCFPropertyListReadCorruptError, "The data is not a well-formed XML property list.");
  plist_t parsed = nullptr;
  plist_from_xml(xml.c_str(), static_cast<uint32_t>(xml.size()), &parsed);
  PlistPtr root(parsed);
  if (root == nullptr) return fail(error, kCFPropertyListReadCorruptError, "The property list is malformed.");
  CFPropertyListRef result = fromPlist(root.get(), options, 0);
  if (result == nullptr)
    return fail(error, kCFPropertyListReadCorruptError, "The property list holds invalid or unsupported values.");
  // Written on success alone; after a failure the caller's variable is unchanged.
  if (format != nullptr) *format = kCFPropertyListXMLFormat_v1_0;
  // Owned by the caller. The root may be any supported type, so callers that need a dictionary
  // have to check.
  return result;
}
