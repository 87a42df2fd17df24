// Hashed key-value collections.
#pragma once

#include <CoreFoundation/CFBase.h>

// Returns a pointer rather than nothing, so a callback can hand back a substitute, such as a copy,
// for the value it was given.
typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
// Keys that the equal callback treats as the same must give the same hash, or a lookup may search
// in the wrong place and miss an existing entry.
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

// Tables are often initialised by position, so the order of the members is part of the interface.
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

// Has no hash member, unlike the key table, because entries are found by key and not by value.
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

// Both names refer to one struct, so a mutable dictionary can be passed wherever a read-only one
// is expected. The reverse takes a cast, which does not make an immutable dictionary writable.
typedef const struct KVCFDictionary* CFDictionaryRef;
typedef struct KVCFDictionary* CFMutableDictionaryRef;

CF_EXTERN_C_BEGIN

// Retain CF objects, release them, compare with CFEqual and hash with CFHash.
CF_EXPORT const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
CF_EXPORT const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
CF_EXPORT const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CF_EXPORT CFTypeID CFDictionaryGetTypeID(void);
// NULL callbacks: keys and values are plain pointers, compared and hashed by address.
CF_EXPORT CFDictionaryRef CFDictionaryCreate(CFAllocatorRef alloc, const void** keys, const void** values,
                                             CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                             const CFDictionaryValueCallBacks* valueCallBacks);
// By the Core Foundation naming rule, the result of a Create function belongs to the caller, who
// balances it with CFRelease.
CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                                           const CFDictionaryKeyCallBacks* keyCallBacks,
                                                           const CFDictionaryValueCallBacks* valueCallBacks);
CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity,
                                                               CFDictionaryRef theDict);
CF_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
// With plain pointer values a stored NULL looks the same as a missing key; the two functions below
// tell them apart. The result is borrowed, so retain it to keep it beyond the entry's life.
CF_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
CF_EXPORT Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value);
CF_EXPORT Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
// Fills either array (each may be NULL) with CFDictionaryGetCount entries, in no set order.
CF_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values);
// The mutators ignore immutable dictionaries.
CF_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value);
CF_EXPORT void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key,
                                    const void* value);  // only when the key is absent
// Removing an entry may drop the last reference to its value, so retain a value obtained earlier
// if it is still needed afterwards.
CF_EXPORT void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);
CF_EXPORT void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);

CF_EXTERN_C_END
