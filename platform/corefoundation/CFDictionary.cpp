/*
 * Implements dictionaries as a hash map of untyped pointers whose ownership and comparison rules
 * come from callback tables chosen at creation. The tables are copied into the object, and the
 * map's hash and equality functors point at that copy. Insertion, replacement and removal go
 * through set, remove and removeAll, which keep the retain and release calls paired. Lookups
 * return borrowed pointers, and calls that would change an immutable dictionary do nothing.
 */
#include <CoreFoundation/CFDictionary.h>

#include <unordered_map>
#include <vector>

#include "CFRuntime.h"

namespace {

const void* retainType(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseType(CFAllocatorRef, const void* value) { CFRelease(value); }

// Used when the creator passes no table: nothing is retained, and keys and values are compared by
// address.
const CFDictionaryKeyCallBacks kNoKeyCallBacks = {0, nullptr, nullptr, nullptr, nullptr, nullptr};
const CFDictionaryValueCallBacks kNoValueCallBacks = {0, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, retainType, releaseType, nullptr, CFEqual, CFHash};
// Strings are immutable, so retaining a key is as good as copying it.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0,       retainType, releaseType,
                                                                      nullptr, CFEqual,    CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, retainType, releaseType, nullptr, CFEqual};

struct KVCFDictionary : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kDictionaryTypeID;

  // Without a hash callback the address itself is the hash, which matches KeyEqual's comparison by
  // address when there is no equal callback.
  struct KeyHash {
    const CFDictionaryKeyCallBacks* cb;
    size_t operator()(const void* key) const { return cb->hash ? cb->hash(key) : reinterpret_cast<size_t>(key); }
  };
  struct KeyEqual {
    const CFDictionaryKeyCallBacks* cb;
    bool operator()(const void* a, const void* b) const { return a == b || (cb->equal != nullptr && cb->equal(a, b)); }
  };
  using Map = std::unordered_map<const void*, const void*, KeyHash, KeyEqual>;

  // The functors keep the address of keyCallBacks, so that member must be declared before map, and
  // the object must stay where it was built. Copying the tables lets the caller's own go away.
  KVCFDictionary(const CFDictionaryKeyCallBacks* kcb, const CFDictionaryValueCallBacks* vcb, bool isMutable)
      : Object(kTypeID, false),
        keyCallBacks(kcb ? *kcb : kNoKeyCallBacks),
        valueCallBacks(vcb ? *vcb : kNoValueCallBacks),
        mutableDictionary(isMutable),
        map(0, KeyHash{&keyCallBacks}, KeyEqual{&keyCallBacks}) {}
  ~KVCFDictionary() override { removeAll(); }

  const void* retainKey(const void* key) const { return keyCallBacks.retain ? keyCallBacks.retain(nullptr, key) : key; }
  void releaseKey(const void* key) const {
    if (keyCallBacks.release) keyCallBacks.release(nullptr, key);
  }
  const void* retainValue(const void* value) const {
    return valueCallBacks.retain ? valueCallBacks.retain(nullptr, value) : value;
  }
  void releaseValue(const void* value) const {
    if (valueCallBacks.release) valueCallBacks.release(nullptr, value);
  }

  // With replace false an existing entry is left alone. With replace true the value changes but
  // the key first stored stays, and the key passed in is not retained.
  void set(const void* key, const void* value, bool replace) {
    auto it = map.find(key);
    if (it == map.end()) {
      map.emplace(retainKey(key), retainValue(value));
    } else if (replace) {
      const void* old = it->second;
      // The new value is retained before the old one is released. If both are the same object with
      // one reference, the other order would destroy it before it was stored again.
      it->second = retainValue(value);
      releaseValue(old);
    }
  }
  void remove(const void* key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    // Both pointers are saved because erase destroys the node. Releasing comes last, so the map
    // does not hold a key or value that the release may have destroyed.
    const void* oldKey = it->first;
    const void* oldValue = it->second;
    map.erase(it);
    releaseKey(oldKey);
    releaseValue(oldValue);
  }
  void removeAll() {
    Map old(0, KeyHash{&keyCallBacks}, KeyEqual{&keyCallBacks});
    // The map is emptied before anything is released, so a release that leads back to this
    // dictionary finds it empty instead of half cleared.
    old.swap(map);
    for (const auto& [key, value] : old) {
      releaseKey(key);
      releaseValue(value);
    }
  }

  // Equal sizes plus every key here being found there with an equal value mean the same entries,
  // whatever the iteration order. Keys are looked up by the other dictionary's rules, values
  // compared by this one's.
  bool equals(const Object& other) const override {
    const auto& o = static_cast<const KVCFDictionary&>(other);
    if (map.size() != o.map.size()) return false;
    for (const auto& [key, value] : map) {
      auto it = o.map.find(key);
      if (it == o.map.end()) return false;
      const bool same = valueCallBacks.equal ? valueCallBacks.equal(value, it->second) : value == it->second;
      if (!same) return false;
    }
    return true;
  }
  // Equal dictionaries have equal counts, so the count is a valid hash, though a weak one: all
  // one-entry dictionaries share the hash 1.
  CFHashCode hash() const override { return map.size(); }

  const CFDictionaryKeyCallBacks keyCallBacks;
  const CFDictionaryValueCallBacks valueCallBacks;
  const bool mutableDictionary;
  Map map;
};

namespace {

KVCFDictionary* mutableDictionary(CFMutableDictionaryRef theDict) {
  KVCFDictionary* d = kvcf::castMutable<KVCFDictionary>(theDict);
  return d != nullptr && d->mutableDictionary ? d : nullptr;
}

}  // namespace

CFTypeID CFDictionaryGetTypeID(void) { return KVCFDictionary::kTypeID; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  auto* dict = new KVCFDictionary(keyCallBacks, valueCallBacks, false);
  // With duplicate keys the last value wins: keys a, a with values 1, 2 give one entry, a to 2.
  for (CFIndex i = 0; i < numValues; ++i) dict->set(keys[i], values[i], true);
  return dict;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  return new KVCFDictionary(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef theDict) {
  const auto* source = kvcf::cast<KVCFDictionary>(theDict);
  if (source == nullptr) return nullptr;
  // A shallow copy: it takes over the source's callbacks and retains the same keys and values
  // through them.
  auto* dict = new KVCFDictionary(&source->keyCallBacks, &source->valueCallBacks, true);
  for (const auto& [key, value] : source->map) dict->set(key, value, true);
  return dict;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const auto* d = kvcf::cast<KVCFDictionary>(theDict);
  return d == nullptr ? 0 : static_cast<CFIndex>(d->map.size());
}

// Tells a missing key from a stored null, which CFDictionaryGetValue cannot. The value pointer may
// be null, and on a miss *value is left untouched.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value) {
  const auto* d = kvcf::cast<KVCFDictionary>(theDict);
  if (d == nullptr) return false;
  auto it = d->map.find(key);
  if (it == d->map.end()) return false;
  if (value != nullptr) *value = it->second;
  return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  const void* value = nullptr;
  CFDictionaryGetValueIfPresent(theDict, key, &value);
  return value;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

// Each non-null array needs room for CFDictionaryGetCount entries. Position i in both arrays
// belongs to the same entry, but the order is the map's own and should not be relied on.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  const auto* d = kvcf::cast<KVCFDictionary>(theDict);
  if (d == nullptr) return;
  size_t i = 0;
  for (const auto& [key, value] : d->map) {
    if (keys != nullptr) keys[i] = key;
    if (values != nullptr) values[i] = value;
    ++i;
  }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  if (KVCFDictionary* d = mutableDictionary(theDict)) d->set(key, value, true);
}

// Keeps the present value when the key exists, unlike CFDictionarySetValue.
void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  if (KVCFDictionary* d = mutableDictionary(theDict)) d->set(key, value, false);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  if (KVCFDictionary* d = mutableDictionary(theDict)) d->remove(key);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  if (KVCFDictionary* d = mutableDictionary(theDict)) d->removeAll();
}
