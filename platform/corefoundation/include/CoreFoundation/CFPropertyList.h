// Property lists: dictionaries, arrays, strings, numbers, booleans and data,
// read from and written to XML.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFError.h>

typedef CFIndex CFPropertyListFormat;
enum { kCFPropertyListOpenStepFormat = 1, kCFPropertyListXMLFormat_v1_0 = 100, kCFPropertyListBinaryFormat_v1_0 = 200 };

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2
};

// Error codes, in kCFErrorDomainCocoa.
enum {
  kCFPropertyListReadCorruptError = 3840,
  kCFPropertyListReadUnknownVersionError = 3841,
  kCFPropertyListWriteStreamError = 3851
};

CF_EXTERN_C_BEGIN

// The XML form of the list (only kCFPropertyListXMLFormat_v1_0 is written).
// NULL, with *error set when error is not NULL, for another format, for
// dictionary keys that are not strings, for objects of other types and for
// nesting deeper than 64 levels.
CF_EXPORT CFDataRef CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef propertyList,
                                             CFPropertyListFormat format, CFOptionFlags options, CFErrorRef* error);

// Reads an XML property list (options: the mutability wanted). The input is
// untrusted: anything malformed or truncated, larger than 16 MiB, nested deeper
// than 64 levels or holding types other than the six above gives NULL, with
// *error set when error is not NULL. *format (when not NULL) receives the format.
CF_EXPORT CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef alloc, CFDataRef data, CFOptionFlags options,
                                                         CFPropertyListFormat* format, CFErrorRef* error);

CF_EXTERN_C_END
