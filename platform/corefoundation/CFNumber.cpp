/*
 * Stores numbers as either a 64-bit integer or a double and converts them on request, reporting
 * whether the conversion was exact. Creation reads the caller's value by its declared type and
 * widens it; reading back narrows it again, clamping integers that do not fit. Equality and
 * hashing go through the same exact-integer test, so 3 and 3.0 are equal and hash alike. The two
 * boolean objects are also made here and shared.
 */
#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <limits>

#include "CFRuntime.h"

struct KVCFBoolean : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kBooleanTypeID;
  explicit KVCFBoolean(bool v) : Object(kTypeID, true), value(v) {}
  const bool value;
};

// Integers are held as SInt64, floats as Float64 (which holds every Float32 exactly).
struct KVCFNumber : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kNumberTypeID;
  KVCFNumber(CFNumberType t, SInt64 i) : Object(kTypeID, false), type(t), isFloat(false), integer(i) {}
  KVCFNumber(CFNumberType t, double d) : Object(kTypeID, false), type(t), isFloat(true), real(d) {}

  // The integer equal to this number, when there is one.
  bool exactInteger(SInt64& out) const;

  bool equals(const Object& other) const override;
  CFHashCode hash() const override;

  // The canonical type given at creation. It is reported by CFNumberGetType and has no part in
  // equality, so an 8-bit 5 equals a 64-bit 5.
  const CFNumberType type;
  // Selects which of the two fields below holds the value; the other stays zero.
  const bool isFloat;
  SInt64 integer = 0;
  double real = 0;
};

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

// Truncates toward zero and saturates; true when d was an integer in range.
bool doubleToInt64(double d, SInt64& out) {
  // NaN fails both range tests below, and converting it to an integer is undefined, so it has to
  // be caught first.
  if (std::isnan(d)) {
    out = 0;
    return false;
  }
  // The bounds differ on purpose. A double holds 2^63 exactly but not 2^63 - 1, so the upper test
  // refuses 2^63 itself, while -2^63 is a valid SInt64 and passes the lower test.
  if (d >= kTwoTo63) {
    out = std::numeric_limits<SInt64>::max();
    return false;
  }
  if (d < -kTwoTo63) {
    out = std::numeric_limits<SInt64>::min();
    return false;
  }
  out = static_cast<SInt64>(d);
  // Converting back shows whether a fraction was cut off: 2.7 gives 2 and false, -4.0 gives -4 and
  // true.
  return static_cast<double>(out) == d;
}

template <class T>
bool storeInteger(SInt64 value, bool exact, void* valuePtr) {
  constexpr SInt64 lo = std::numeric_limits<T>::min();
  constexpr SInt64 hi = std::numeric_limits<T>::max();
  // The nearest value that fits is written even when the result is false: 300 stored as SInt8
  // writes 127 and returns false.
  const SInt64 clamped = value < lo ? lo : (value > hi ? hi : value);
  *static_cast<T*>(valuePtr) = static_cast<T>(clamped);
  return exact && clamped == value;
}

template <class T>
bool storeFloat(double value, bool exact, void* valuePtr) {
  constexpr double hi = std::numeric_limits<T>::max();
  T stored;
  if (std::isfinite(value) && std::fabs(value) > hi) {
    // Beyond the type's range the value becomes infinite, as IEEE rounding would make it.
    constexpr T inf = std::numeric_limits<T>::infinity();
    stored = value > 0 ? inf : -inf;
  } else {
    stored = static_cast<T>(value);
  }
  *static_cast<T*>(valuePtr) = stored;
  // NaN needs its own test because it does not equal itself. Rounding shows as a difference: 0.5
  // survives as Float32, 0.1 does not.
  return exact && (std::isnan(value) || static_cast<double>(stored) == value);
}

// Folds the C type names into fixed-size ones, so int and SInt32 numbers report the same type.
// Unknown types pass through unchanged.
CFNumberType canonicalType(CFNumberType type) {
  switch (type) {
    case kCFNumberCharType:
      return kCFNumberSInt8Type;
    case kCFNumberShortType:
      return kCFNumberSInt16Type;
    case kCFNumberIntType:
      return kCFNumberSInt32Type;
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
      return kCFNumberSInt64Type;
    case kCFNumberFloatType:
      return kCFNumberFloat32Type;
    case kCFNumberDoubleType:
      return kCFNumberFloat64Type;
    default:
      return type;
  }
}

}  // namespace

// On false, out still holds the truncated or clamped value, which CFNumberGetValue goes on to
// store.
bool KVCFNumber::exactInteger(SInt64& out) const {
  if (!isFloat) {
    out = integer;
    return true;
  }
  return doubleToInt64(real, out);
}

bool KVCFNumber::equals(const Object& other) const {
  const auto& o = static_cast<const KVCFNumber&>(other);
  // NaN is made equal to NaN so that a number equals itself.
  if (isFloat && o.isFloat) return real == o.real || (std::isnan(real) && std::isnan(o.real));
  SInt64 a, b;
  // Mixed kinds are compared as integers, since going through double would lose digits:
  // 9007199254740993 would wrongly match 9007199254740992.0.
  return exactInteger(a) && o.exactInteger(b) && a == b;
}

CFHashCode KVCFNumber::hash() const {
  // Equal numbers hash alike whatever their type: integral values hash as integers.
  SInt64 i;
  if (exactInteger(i)) return static_cast<CFHashCode>(i);
  // NaNs can differ in their bits yet count as equal, so they share one hash.
  if (std::isnan(real)) return 0x7ff8;
  return kvcf::hashBytes(&real, sizeof real);
}

const CFBooleanRef kCFBooleanTrue = new KVCFBoolean(true);
const CFBooleanRef kCFBooleanFalse = new KVCFBoolean(false);

CFTypeID CFBooleanGetTypeID(void) { return KVCFBoolean::kTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  const auto* b = kvcf::cast<KVCFBoolean>(boolean);
  return b != nullptr && b->value;
}

CFTypeID CFNumberGetTypeID(void) { return KVCFNumber::kTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  if (valuePtr == nullptr) return nullptr;
  const CFNumberType type = canonicalType(theType);
  // Switches on the caller's type, not the canonical one, because it says what the pointer really
  // points to.
  switch (theType) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return new KVCFNumber(type, SInt64{*static_cast<const SInt8*>(valuePtr)});
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return new KVCFNumber(type, SInt64{*static_cast<const SInt16*>(valuePtr)});
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return new KVCFNumber(type, SInt64{*static_cast<const SInt32*>(valuePtr)});
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      return new KVCFNumber(type, *static_cast<const SInt64*>(valuePtr));
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
      return new KVCFNumber(type, SInt64{*static_cast<const long*>(valuePtr)});
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return new KVCFNumber(type, double{*static_cast<const Float32*>(valuePtr)});
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      return new KVCFNumber(type, *static_cast<const Float64*>(valuePtr));
    default:
      return nullptr;
  }
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  const auto* n = kvcf::cast<KVCFNumber>(number);
  if (n == nullptr || valuePtr == nullptr) return false;
  SInt64 i;
  const bool integral = n->exactInteger(i);
  const double d = n->isFloat ? n->real : static_cast<double>(n->integer);
  bool exactDouble = n->isFloat;
  if (!n->isFloat) {
    SInt64 back;
    // Checks whether the integer survives as a double. Both tests are needed: the largest SInt64
    // becomes 2^63, which clamps back to the same integer although the double differs, and
    // doubleToInt64 returns false for it.
    exactDouble = doubleToInt64(d, back) && back == n->integer;
  }
  switch (theType) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return storeInteger<SInt8>(i, integral, valuePtr);
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return storeInteger<SInt16>(i, integral, valuePtr);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return storeInteger<SInt32>(i, integral, valuePtr);
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      return storeInteger<SInt64>(i, integral, valuePtr);
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
      return storeInteger<long>(i, integral, valuePtr);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return storeFloat<Float32>(d, exactDouble, valuePtr);
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      return storeFloat<Float64>(d, exactDouble, valuePtr);
    default:
      return false;
  }
}

// Gives 0 for an object that is not a number.
CFNumberType CFNumberGetType(CFNumberRef number) {
  const auto* n = kvcf::cast<KVCFNumber>(number);
  return n == nullptr ? 0 : n->type;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  const auto* n = kvcf::cast<KVCFNumber>(number);
  return n != nullptr && n->isFloat;
}
