#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <utility>

namespace kvhost {

// Owns one CoreFoundation reference (from a Create or Copy call) and releases it.
template <typename Ref>
class CFRef {
 public:
  CFRef() = default;
  explicit CFRef(Ref ref) : ref_(ref) {}
  ~CFRef() { reset(); }
  CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CFRef& operator=(CFRef&& other) noexcept {
    if (this != &other) {
      reset();
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  CFRef(const CFRef&) = delete;
  CFRef& operator=(const CFRef&) = delete;

  Ref get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  void reset() {
    if (ref_) CFRelease(ref_);
    ref_ = nullptr;
  }

 private:
  Ref ref_ = nullptr;
};

// The UTF-8 text of a CFString; empty for null or a non-string.
std::string to_std_string(CFStringRef string);

}  // namespace kvhost
