/*
 * Forwards the C-level retain, release, equality and hash calls to the object behind each
 * reference, accepting null in all of them. Immortal objects skip the counting, so releasing them
 * never deletes them.
 */
#include "CFRuntime.h"

#include <climits>
#include <cstring>

namespace kvcf {

void Object::retain() const {
  if (!immortal_) refs_.fetch_add(1, std::memory_order_relaxed);
}

void Object::release() const {
  if (immortal_) return;
  // The thread that drops the last reference deletes the object. Acquire-release ordering makes
  // the other threads' earlier writes visible to the destructor, while retain can be relaxed
  // because its caller already holds a reference.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

CFIndex Object::retainCount() const { return immortal_ ? LONG_MAX : refs_.load(std::memory_order_relaxed); }

CFHashCode hashBytes(const void* bytes, size_t length) {
  // FNV-1a: cheap, and good enough for dictionary buckets.
  uint64_t h = 1469598103934665603ull;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return static_cast<CFHashCode>(h);
}

}  // namespace kvcf

using kvcf::object;

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf != nullptr) object(cf)->retain();
  return cf;
}

void CFRelease(CFTypeRef cf) {
  if (cf != nullptr) object(cf)->release();
}

CFIndex CFGetRetainCount(CFTypeRef cf) { return cf == nullptr ? 0 : object(cf)->retainCount(); }

CFTypeID CFGetTypeID(CFTypeRef cf) { return cf == nullptr ? 0 : object(cf)->type(); }

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  if (cf1 == cf2) return true;
  if (cf1 == nullptr || cf2 == nullptr) return false;
  if (object(cf1)->type() != object(cf2)->type()) return false;
  return object(cf1)->equals(*object(cf2));
}

CFHashCode CFHash(CFTypeRef cf) { return cf == nullptr ? 0 : object(cf)->hash(); }
