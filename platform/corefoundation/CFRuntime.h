// The object model behind every CF type: a type ID, an atomic reference count
// and virtual equality, hashing and destruction.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <atomic>
#include <string>

namespace kvcf {

enum TypeID : CFTypeID {
  kStringTypeID = 1,
  kNumberTypeID,
  kBooleanTypeID,
  kDataTypeID,
  kArrayTypeID,
  kDictionaryTypeID,
  kErrorTypeID,
  kURLTypeID,
  kBundleTypeID,
  kRunLoopTypeID,
  kRunLoopSourceTypeID,
  kRunLoopTimerTypeID,
};

class Object {
 public:
  Object(CFTypeID type, bool immortal) : type_(type), immortal_(immortal) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  CFTypeID type() const { return type_; }
  bool immortal() const { return immortal_; }
  void retain() const;
  void release() const;
  CFIndex retainCount() const;

  // Called only with an object of the same type.
  virtual bool equals(const Object& other) const { return this == &other; }
  virtual CFHashCode hash() const { return reinterpret_cast<CFHashCode>(this); }

 private:
  const CFTypeID type_;
  const bool immortal_;
  mutable std::atomic<CFIndex> refs_{1};
};

inline const Object* object(CFTypeRef cf) { return static_cast<const Object*>(cf); }

// The object behind cf when it has type T, else NULL: accessors given NULL or
// an object of another type do nothing instead of crashing.
template <class T>
const T* cast(CFTypeRef cf) {
  if (cf == nullptr || object(cf)->type() != T::kTypeID) return nullptr;
  return static_cast<const T*>(object(cf));
}
template <class T>
T* castMutable(CFTypeRef cf) {
  return const_cast<T*>(cast<T>(cf));
}

CFHashCode hashBytes(const void* bytes, size_t length);

// The text of a string up to its first NUL, or an empty string for anything
// that is not a string.
std::string stringOf(CFStringRef string);

}  // namespace kvcf
