/*
 * Represents errors as a domain, a code and an optional description, fixed at creation. Public
 * callers build one from a user info dictionary, while the library's own code goes through
 * kvcf::setError with plain text. The error holds its own references to its strings and drops them
 * when destroyed.
 */
#include <CoreFoundation/CFError.h>
#include <CoreFoundation/CFString.h>

#include <string>

#include "CFErrorMake.h"
#include "CFRuntime.h"

const CFErrorDomain kCFErrorDomainPOSIX = CFSTR("NSPOSIXErrorDomain");
const CFErrorDomain kCFErrorDomainOSStatus = CFSTR("NSOSStatusErrorDomain");
const CFErrorDomain kCFErrorDomainCocoa = CFSTR("NSCocoaErrorDomain");
const CFStringRef kCFErrorDescriptionKey = CFSTR("NSDescription");

struct KVCFError : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kErrorTypeID;
  KVCFError(CFErrorDomain d, CFIndex c, CFStringRef text)
      : Object(kTypeID, false),
        domain(static_cast<CFStringRef>(CFRetain(d))),
        code(c),
        description(static_cast<CFStringRef>(CFRetain(text))) {}
  ~KVCFError() override {
    CFRelease(domain);
    CFRelease(description);
  }

  const CFErrorDomain domain;
  const CFIndex code;
  const CFStringRef description;  // may be NULL
};

CFTypeID CFErrorGetTypeID(void) { return KVCFError::kTypeID; }

CFErrorRef CFErrorCreate(CFAllocatorRef, CFErrorDomain domain, CFIndex code, CFDictionaryRef userInfo) {
  if (CFGetTypeID(domain) != CFStringGetTypeID()) return nullptr;
  // The description is all that is kept from userInfo. One that is not a string is treated as
  // absent.
  const void* text = CFDictionaryGetValue(userInfo, kCFErrorDescriptionKey);
  if (CFGetTypeID(text) != CFStringGetTypeID()) text = nullptr;
  return new KVCFError(domain, code, static_cast<CFStringRef>(text));
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err) {
  const auto* e = kvcf::cast<KVCFError>(err);
  return e == nullptr ? nullptr : e->domain;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
  const auto* e = kvcf::cast<KVCFError>(err);
  return e == nullptr ? 0 : e->code;
}

// The caller owns the result on both paths, hence the retain on a stored string. Without one, a
// sentence is built, such as "The operation couldn't be completed. (NSCocoaErrorDomain error 4.)".
CFStringRef CFErrorCopyDescription(CFErrorRef err) {
  const auto* e = kvcf::cast<KVCFError>(err);
  if (e == nullptr) return nullptr;
  if (e->description != nullptr) return static_cast<CFStringRef>(CFRetain(e->description));
  const std::string text = "The operation couldn't be completed. (" +
                           std::string(CFStringGetCStringPtr(e->domain, kCFStringEncodingUTF8)) + " error " +
                           std::to_string(e->code) + ".)";
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

namespace kvcf {

// The caller owns the error stored here. A null error pointer means the caller wants no details,
// and nothing is built.
void setError(CFErrorRef* error, CFErrorDomain domain, CFIndex code, const char* description) {
  if (error == nullptr) return;
  CFStringRef text = CFStringCreateWithCString(nullptr, description, kCFStringEncodingUTF8);
  *error = new KVCFError(domain, code, text);
  // The error took its own reference in its constructor, so the local one is dropped.
  CFRelease(text);
}

}  // namespace kvcf
