// Base types, the allocator placeholder and the reference-counted object model.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define CF_EXTERN_C_BEGIN extern "C" {
#define CF_EXTERN_C_END }
#else
#define CF_EXTERN_C_BEGIN
#define CF_EXTERN_C_END
#endif

// Declarations stay visible even in code compiled with -fvisibility=hidden.
#define CF_EXPORT extern __attribute__((visibility("default")))

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef unsigned long long UInt64;
typedef long long SInt64;
typedef float Float32;
typedef double Float64;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;

enum { noErr = 0 };

typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

typedef const void* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;
typedef const struct KVCFString* CFStringRef;
typedef struct KVCFString* CFMutableStringRef;
// Allocators are not modelled: every object comes from the C++ heap.
typedef const struct KVCFAllocator* CFAllocatorRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  CFRange range = {location, length};
  return range;
}

typedef CFIndex CFComparisonResult;
enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };

enum { kCFNotFound = -1 };

CF_EXTERN_C_BEGIN

CF_EXPORT const CFAllocatorRef kCFAllocatorDefault;  // NULL, as on macOS

// Reference counts are atomic: any thread may retain and release. Immortal
// objects (CFSTR constants, kCFBooleanTrue/False) ignore both calls.
// CFRetain(NULL) returns NULL and CFRelease(NULL) does nothing.
CF_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
CF_EXPORT void CFRelease(CFTypeRef cf);
CF_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);  // LONG_MAX for immortal objects, 0 for NULL
CF_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);      // 0 for NULL
CF_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CF_EXPORT CFHashCode CFHash(CFTypeRef cf);

CF_EXTERN_C_END
