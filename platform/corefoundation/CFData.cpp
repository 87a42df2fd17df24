/*
 * Holds byte buffers in a vector, with one class serving both the immutable and the mutable kind.
 * Creation copies the caller's bytes. Readers accept either kind, while each function that changes
 * a buffer goes through a helper that yields null for immutable data, which turns the change into
 * a no-op.
 */
#include <CoreFoundation/CFData.h>

#include <cstring>
#include <vector>

#include "CFRuntime.h"

struct KVCFData : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kDataTypeID;
  KVCFData(const UInt8* begin, const UInt8* end, bool isMutable)
      : Object(kTypeID, false), bytes(begin, end), mutableData(isMutable) {}

  // The cast is unchecked, so other must already be known to be data. Mutability plays no part in
  // equality or in the hash, and the hash changes when the bytes do.
  bool equals(const Object& other) const override { return bytes == static_cast<const KVCFData&>(other).bytes; }
  CFHashCode hash() const override { return kvcf::hashBytes(bytes.data(), bytes.size()); }

  std::vector<UInt8> bytes;
  const bool mutableData;
};

namespace {

KVCFData* mutableData(CFMutableDataRef theData) {
  KVCFData* d = kvcf::castMutable<KVCFData>(theData);
  return d != nullptr && d->mutableData ? d : nullptr;
}

}  // namespace

CFTypeID CFDataGetTypeID(void) { return KVCFData::kTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  return new KVCFData(bytes, bytes + length, false);
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) { return new KVCFData(nullptr, nullptr, true); }

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData) {
  const auto* d = kvcf::cast<KVCFData>(theData);
  if (d == nullptr) return nullptr;
  return new KVCFData(d->bytes.data(), d->bytes.data() + d->bytes.size(), true);
}

CFIndex CFDataGetLength(CFDataRef theData) {
  const auto* d = kvcf::cast<KVCFData>(theData);
  return d == nullptr ? 0 : static_cast<CFIndex>(d->bytes.size());
}

// Borrowed from the vector; appending or resizing may move the storage and leave this pointer
// dangling.
const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  const auto* d = kvcf::cast<KVCFData>(theData);
  return d == nullptr ? nullptr : d->bytes.data();
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  KVCFData* d = mutableData(theData);
  return d == nullptr ? nullptr : d->bytes.data();
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  const CFIndex length = CFDataGetLength(theData);
  // Copies the whole range or nothing. Subtracting avoids the overflow that location + length
  // could hit: with 10 bytes, location 8 and length 2 copies, length 3 does not.
  if (buffer == nullptr || range.location < 0 || range.length < 0 || range.location > length ||
      range.length > length - range.location)
    return;
  if (range.length > 0) std::memcpy(buffer, CFDataGetBytePtr(theData) + range.location, range.length);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  KVCFData* d = mutableData(theData);
  if (d == nullptr || bytes == nullptr || length <= 0) return;
  d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  KVCFData* d = mutableData(theData);
  // Growing fills the new bytes with zero; shrinking drops the tail.
  if (d != nullptr && length >= 0) d->bytes.resize(static_cast<size_t>(length), 0);
}
