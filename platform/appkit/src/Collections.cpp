// NSData, NSArray, NSDictionary, NSNumber and NSLog.
#include <Foundation/NSArray.h>
#include <Foundation/NSData.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSNumber.h>

#include "NumberText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

std::shared_ptr<NSData> NSData::dataWithBytes(const void* bytes, NSUInteger length) {
  auto* first = static_cast<const uint8_t*>(bytes);
  // A null pointer gives an empty buffer whatever the length; otherwise the caller must have
  // length readable bytes there.
  return std::make_shared<NSData>(first ? std::vector<uint8_t>(first, first + length) : std::vector<uint8_t>{});
}

void NSData::getBytes(void* buffer, NSUInteger length) const {
  // The empty test keeps a possibly null data() away from memcpy. Bytes of the buffer beyond the
  // copied part keep their old contents.
  if (buffer && !bytes_.empty()) std::memcpy(buffer, bytes_.data(), std::min<NSUInteger>(length, bytes_.size()));
}

bool NSData::isEqual(const NSObject* other) const {
  auto* data = dynamic_cast<const NSData*>(other);
  return data && data->bytes_ == bytes_;
}

bool NSData::writeToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  // Flushing before the result is read makes errors in buffered output count. A file that could
  // not be opened has already put the stream in a failed state, so that answers false too.
  return static_cast<bool>(out.flush());
}

NSObject* NSArray::objectAtIndex(NSUInteger index) const {
  // The pointer is borrowed: a caller that keeps it past a removal must retain it.
  return index < objects_.size() ? objects_[index].get() : nullptr;
}

bool NSArray::containsObject(const NSObject* object) const {
  // Identity is tried first, which also lets a null argument match a null element; isEqual is
  // called on non-null elements only.
  for (const auto& item : objects_)
    if (item.get() == object || (item && item->isEqual(object))) return true;
  return false;
}

bool NSArray::isEqual(const NSObject* other) const {
  auto* array = dynamic_cast<const NSArray*>(other);
  if (!array || array->objects_.size() != objects_.size()) return false;
  // Order matters here, and the size check above makes index i valid in both arrays.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (!objects_[i] || !objects_[i]->isEqual(array->objects_[i].get())) return false;
  return true;
}

void NSMutableArray::addObject(std::shared_ptr<NSObject> object) { objects_.push_back(std::move(object)); }

void NSMutableArray::insertObject(std::shared_ptr<NSObject> object, NSUInteger index) {
  // An index past the end is clamped: inserting at 10 into three elements appends at 3.
  objects_.insert(objects_.begin() + static_cast<long>(std::min<NSUInteger>(index, objects_.size())),
                  std::move(object));
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
  // Out-of-range indexes are ignored, since erasing at or past the end is undefined.
  if (index < objects_.size()) objects_.erase(objects_.begin() + static_cast<long>(index));
}

NSObject* NSDictionary::objectForKey(const std::string& key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second.get();
}

bool NSDictionary::isEqual(const NSObject* other) const {
  auto* dictionary = dynamic_cast<const NSDictionary*>(other);
  // With equal counts, finding each of our keys on the other side with an equal value proves that
  // the key sets match, so no second pass is needed.
  if (!dictionary || dictionary->entries_.size() != entries_.size()) return false;
  for (const auto& [key, value] : entries_) {
    NSObject* theirs = dictionary->objectForKey(key);
    if (!value || !value->isEqual(theirs)) return false;
  }
  return true;
}

void NSMutableDictionary::setObject(std::shared_ptr<NSObject> object, const std::string& key) {
  // A null object leaves an existing entry as it was; removal goes through removeObjectForKey.
  if (object) entries_[key] = std::move(object);
}

// Bool and Int numbers are read through integer_, Float and Double through real_; the accessors
// below choose by kind.
std::shared_ptr<NSNumber> NSNumber::numberWithBool(bool v) { return std::make_shared<NSNumber>(Kind::Bool, v, v); }
std::shared_ptr<NSNumber> NSNumber::numberWithInt(int v) { return std::make_shared<NSNumber>(Kind::Int, v, v); }
std::shared_ptr<NSNumber> NSNumber::numberWithLongLong(long long v) {
  return std::make_shared<NSNumber>(Kind::Int, v, static_cast<double>(v));
}
std::shared_ptr<NSNumber> NSNumber::numberWithFloat(float v) { return std::make_shared<NSNumber>(Kind::Float, 0, v); }
std::shared_ptr<NSNumber> NSNumber::numberWithDouble(double v) {
  return std::make_shared<NSNumber>(Kind::Double, 0, v);
}

namespace {
// Converting an out-of-range double to an integer is undefined, so the limits sit a little below
// 2^63 (about 9.223e18). Values between 9.2e18 and that bound also become INT64_MAX. Others
// truncate towards zero: -2.7 gives -2.
long long saturate(double v) {
  if (v != v) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<long long>(v);
}
}  // namespace

// Tests the stored value, not the truncated one: 0.5 is true although longLongValue gives 0.
bool NSNumber::boolValue() const { return kind_ == Kind::Bool || kind_ == Kind::Int ? integer_ != 0 : real_ != 0; }
long long NSNumber::longLongValue() const {
  return kind_ == Kind::Bool || kind_ == Kind::Int ? integer_ : saturate(real_);
}
int NSNumber::intValue() const {
  // Clamps instead of wrapping: 3000000000 becomes 2147483647.
  return static_cast<int>(std::clamp<long long>(longLongValue(), INT32_MIN, INT32_MAX));
}
float NSNumber::floatValue() const { return static_cast<float>(doubleValue()); }
double NSNumber::doubleValue() const {
  return kind_ == Kind::Bool || kind_ == Kind::Int ? static_cast<double>(integer_) : real_;
}

std::string NSNumber::stringValue() const {
  switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
      return std::to_string(integer_);
    case Kind::Float:
      // A float widened to double carries extra digits (0.1f is about 0.100000001490116), which
      // seven significant digits hide.
      return kv::formatNumber(real_, 7);
    case Kind::Double:
      break;
  }
  return kv::formatNumber(real_, 15);
}

bool NSNumber::isEqual(const NSObject* other) const {
  auto* number = dynamic_cast<const NSNumber*>(other);
  if (!number) return false;
  bool integral = kind_ == Kind::Bool || kind_ == Kind::Int;
  bool theirsIntegral = number->kind_ == Kind::Bool || number->kind_ == Kind::Int;
  // Compared as integers because doubles merge neighbours above 2^53: 9007199254740993 and
  // 9007199254740992 would look equal. Mixed kinds compare as doubles, so Int 1 equals Double 1.0.
  if (integral && theirsIntegral) return integer_ == number->integer_;
  return doubleValue() == number->doubleValue();
}

void NSLog(const char* format, ...) {
  char stackBuffer[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf consumes args, so a second pass needs its own copy.
  va_copy(copy, args);
  int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
  va_end(args);
  std::string message;
  // The count excludes the terminator: 511 characters fit the stack buffer, 512 need the second
  // pass. A negative count, a formatting error, leaves the message empty and only the newline is
  // written.
  if (needed >= static_cast<int>(sizeof stackBuffer)) {
    // One extra byte for the terminator, cut off again after formatting.
    message.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(message.data(), message.size(), format, copy);
    message.resize(static_cast<size_t>(needed));
  } else if (needed > 0) {
    message.assign(stackBuffer, static_cast<size_t>(needed));
  }
  va_end(copy);
  message += '\n';
  // Text and newline go out in a single call, so they are not split between two writes here.
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
}
