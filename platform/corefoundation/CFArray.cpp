/*
 * Implements CFArray as a vector of raw pointers whose ownership and comparison are governed by
 * the callbacks given at creation. The public functions cast the reference, check arguments and
 * then work on KVCFArray; bad input yields null, 0 or no change.
 */
#include <CoreFoundation/CFArray.h>

#include <vector>

#include "CFRuntime.h"

namespace {

const void* retainType(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseType(CFAllocatorRef, const void* value) { CFRelease(value); }

// Used when the creator passes no callbacks: values are neither retained nor released, and compare
// by pointer.
const CFArrayCallBacks kNoCallBacks = {0, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, retainType, releaseType, nullptr, CFEqual};

// Each stored value holds one retain, if there is a retain callback, which remove, removeAll or
// the destructor gives back. The callbacks are copied, so the creator's struct need not outlive
// the array.
struct KVCFArray : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kArrayTypeID;
  KVCFArray(const CFArrayCallBacks* cb, bool isMutable)
      : Object(kTypeID, false), callBacks(cb ? *cb : kNoCallBacks), mutableArray(isMutable) {}
  ~KVCFArray() override { removeAll(); }

  void append(const void* value) { values.push_back(callBacks.retain ? callBacks.retain(nullptr, value) : value); }
  void remove(size_t index) {
    const void* value = values[index];
    // Erased before the release, since releasing may run code that looks at this array again.
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
    if (callBacks.release) callBacks.release(nullptr, value);
  }
  void removeAll() {
    std::vector<const void*> old;
    // Emptied first for the same reason: a release callback finds an array that is already empty.
    old.swap(values);
    if (callBacks.release)
      for (const void* value : old) callBacks.release(nullptr, value);
  }

  // The cast is unchecked, so other must be an array. This array's equal callback decides, not the
  // other's.
  bool equals(const Object& other) const override {
    const auto& o = static_cast<const KVCFArray&>(other);
    if (values.size() != o.values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i) {
      const bool same = callBacks.equal ? callBacks.equal(values[i], o.values[i]) : values[i] == o.values[i];
      if (!same) return false;
    }
    return true;
  }
  // Equal arrays must hash alike, and equal length is all that holds for every equal callback.
  // Arrays of the same length therefore collide.
  CFHashCode hash() const override { return values.size(); }

  const CFArrayCallBacks callBacks;
  const bool mutableArray;
  std::vector<const void*> values;
};

namespace {

// Gives null for an array created immutable, which turns append and both removals into silent
// no-ops.
KVCFArray* mutableArray(CFMutableArrayRef theArray) {
  KVCFArray* a = kvcf::castMutable<KVCFArray>(theArray);
  return a != nullptr && a->mutableArray ? a : nullptr;
}

}  // namespace

CFTypeID CFArrayGetTypeID(void) { return KVCFArray::kTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks) {
  // A null values pointer is accepted only with a count of 0, which makes an empty array.
  if (numValues < 0 || (values == nullptr && numValues > 0)) return nullptr;
  auto* array = new KVCFArray(callBacks, false);
  for (CFIndex i = 0; i < numValues; ++i) array->append(values[i]);
  return array;
}

// The capacity argument is ignored; the array grows as needed.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
  return new KVCFArray(callBacks, true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray) {
  const auto* source = kvcf::cast<KVCFArray>(theArray);
  if (source == nullptr) return nullptr;
  auto* array = new KVCFArray(&source->callBacks, true);
  // Appending retains each value again, so source and copy can be released independently.
  for (const void* value : source->values) array->append(value);
  return array;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  const auto* a = kvcf::cast<KVCFArray>(theArray);
  return a == nullptr ? 0 : static_cast<CFIndex>(a->values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  const auto* a = kvcf::cast<KVCFArray>(theArray);
  if (a == nullptr || idx < 0 || idx >= static_cast<CFIndex>(a->values.size())) return nullptr;
  // The value is not retained for the caller, who must retain it to keep it beyond its stay in the
  // array.
  return a->values[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  if (KVCFArray* a = mutableArray(theArray)) a->append(value);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  KVCFArray* a = mutableArray(theArray);
  // Later values move down by one: after removing index 0 of {a, b, c}, b is at index 0.
  if (a != nullptr && idx >= 0 && idx < static_cast<CFIndex>(a->values.size())) a->remove(static_cast<size_t>(idx));
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  if (KVCFArray* a = mutableArray(theArray)) a->removeAll();
}
