// Immutable Unicode strings, held as UTF-8.
#pragma once

#include <CoreFoundation/CFBase.h>

typedef UInt32 CFStringEncoding;
enum {
  kCFStringEncodingMacRoman = 0,  // converted for its ASCII subset only
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100
};

enum {
  kCFCompareCaseInsensitive = 1  // ASCII letters only
};

CF_EXTERN_C_BEGIN

CF_EXPORT CFTypeID CFStringGetTypeID(void);

// The string behind CFSTR: one immortal object per distinct text, so the same
// literal always yields the same object.
CF_EXPORT CFStringRef KVCFStringMakeConstant(const char* cStr);
#define CFSTR(cStr) KVCFStringMakeConstant("" cStr "")

// NULL when the bytes are not valid in the encoding.
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                              CFStringEncoding encoding, Boolean isExternalRepresentation);
CF_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);

// Length in UTF-16 code units.
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
// Bytes needed for `length` UTF-16 units in the encoding, without the terminator.
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

// Copies the string with a terminating zero. When the buffer is too small it
// holds the longest whole-character prefix that fits (zero-terminated) and the
// call returns false; it also returns false when a character has no form in
// the encoding.
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                                     CFStringEncoding encoding);
// The string's own zero-terminated bytes when they already are in the encoding, else NULL.
CF_EXPORT const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);

// Compares by Unicode code point.
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                             CFOptionFlags compareOptions);

CF_EXTERN_C_END
