/*
 * Turns a tree of strings, data, numbers, arrays and dictionaries into a flat byte archive and
 * back. An archive is four magic bytes, a version byte and one root object; an object is a tag
 * byte followed by its payload, and containers nest further objects. Writer appends to one growing
 * vector and Reader walks the bytes with a single offset, at_, so both must visit the fields in
 * the same order. A failure anywhere in the tree makes the whole call return null, with no partial
 * result.
 */
#include <Foundation/NSArchiver.h>
#include <Foundation/NSArray.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSNumber.h>
#include <Foundation/NSString.h>

#include "UTF8Text.h"

#include <cstring>

namespace {

constexpr char kMagic[4] = {'K', 'V', 'A', 'R'};

// These values are written into archives, so changing one makes existing data unreadable; a new
// type needs its own letter and a case in both Writer and Reader.
enum Tag : uint8_t {
  kString = 'S',
  kData = 'D',
  kBool = 'b',
  kInt = 'i',
  kFloat = 'f',
  kDouble = 'd',
  kArray = 'A',
  kDictionary = 'M',
};

class Writer {
 public:
  std::vector<uint8_t> bytes;

  bool object(const NSObject* o, int depth) {
    // Null objects, including null items in a container, cannot be written. The root is at depth
    // 0, so kMaxDepth + 1 nested levels fit; the limit also ends the recursion if a container
    // holds itself.
    if (!o || depth > NSArchiver::kMaxDepth) return false;
    // Text that is not valid UTF-8 is refused here because Reader::text() would refuse it on the
    // way back.
    if (auto* s = dynamic_cast<const NSString*>(o))
      return kv::isValidUTF8(s->UTF8String()) && tagged(kString) &&
             blob(s->UTF8String().data(), s->UTF8String().size());
    if (auto* d = dynamic_cast<const NSData*>(o)) return tagged(kData) && blob(d->bytes(), d->length());
    if (auto* n = dynamic_cast<const NSNumber*>(o)) return number(*n);
    if (auto* a = dynamic_cast<const NSArray*>(o)) {
      if (!tagged(kArray) || !u32(a->count())) return false;
      for (const auto& item : a->objects())
        if (!object(item.get(), depth + 1)) return false;
      return true;
    }
    if (auto* m = dynamic_cast<const NSDictionary*>(o)) {
      if (!tagged(kDictionary) || !u32(m->count())) return false;
      // A key is written as a bare length and text, with no tag, since it can only be a string;
      // the value is a full tagged object.
      for (const auto& [key, value] : m->entries())
        if (!kv::isValidUTF8(key) || !blob(key.data(), key.size()) || !object(value.get(), depth + 1)) return false;
      return true;
    }
    return false;
  }

 private:
  bool tagged(Tag t) {
    bytes.push_back(t);
    return true;
  }
  bool u32(size_t v) {
    // Lengths and counts take four bytes in the archive, so anything larger fails instead of being
    // cut.
    if (v > UINT32_MAX) return false;
    // Lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return true;
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  bool blob(const void* data, size_t length) {
    if (!u32(length)) return false;
    auto* first = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + length);
    return true;
  }
  bool number(const NSNumber& n) {
    switch (n.kind()) {
      case NSNumber::Kind::Bool:
        bytes.push_back(kBool);
        bytes.push_back(n.boolValue() ? 1 : 0);
        return true;
      case NSNumber::Kind::Int:
        bytes.push_back(kInt);
        u64(static_cast<uint64_t>(n.longLongValue()));
        return true;
      case NSNumber::Kind::Float: {
        float f = n.floatValue();
        uint32_t bits;
        // The bit pattern is copied, not the value converted to an integer, so fractions and
        // negative zero are kept.
        std::memcpy(&bits, &f, 4);
        bytes.push_back(kFloat);
        return u32(bits);
      }
      case NSNumber::Kind::Double: {
        double d = n.doubleValue();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        bytes.push_back(kDouble);
        u64(bits);
        return true;
      }
    }
    return false;
  }
};

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

  std::shared_ptr<NSObject> root() {
    // The length test has to come first, as it guards the reads of the magic and the version.
    if (n_ < 5 || std::memcmp(p_, kMagic, 4) != 0 || p_[4] != NSArchiver::kVersion) return nullptr;
    at_ = 5;
    auto object = read(0);
    // Bytes left over after the root object make the archive invalid.
    return object && at_ == n_ ? object : nullptr;
  }

 private:
  // Each read checks this before it advances, so at_ never passes n_ and the subtraction cannot
  // wrap.
  size_t left() const { return n_ - at_; }
  bool byte(uint8_t* v) {
    if (left() < 1) return false;
    *v = p_[at_++];
    return true;
  }
  bool u32(uint32_t* v) {
    if (left() < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(p_[at_ + static_cast<size_t>(i)]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool u64(uint64_t* v) {
    if (left() < 8) return false;
    *v = 0;
    for (int i = 0; i < 8; ++i) *v |= static_cast<uint64_t>(p_[at_ + static_cast<size_t>(i)]) << (8 * i);
    at_ += 8;
    return true;
  }
  bool blob(std::vector<uint8_t>* out) {
    uint32_t length = 0;
    // The length is compared with what is left before anything is allocated, so a huge length in a
    // short archive fails cheaply.
    if (!u32(&length) || length > left()) return false;
    out->assign(p_ + at_, p_ + at_ + length);
    at_ += length;
    return true;
  }
  bool text(std::string* out) {
    std::vector<uint8_t> bytes;
    if (!blob(&bytes)) return false;
    out->assign(bytes.begin(), bytes.end());
    return kv::isValidUTF8(*out);
  }

  std::shared_ptr<NSObject> read(int depth) {
    uint8_t tag = 0;
    if (depth > NSArchiver::kMaxDepth || !byte(&tag)) return nullptr;
    switch (tag) {
      case kString: {
        std::string s;
        return text(&s) ? std::make_shared<NSString>(std::move(s)) : nullptr;
      }
      case kData: {
        std::vector<uint8_t> bytes;
        return blob(&bytes) ? std::make_shared<NSData>(std::move(bytes)) : nullptr;
      }
      case kBool: {
        uint8_t v = 0;
        return byte(&v) && v <= 1 ? NSNumber::numberWithBool(v == 1) : nullptr;
      }
      case kInt: {
        uint64_t v = 0;
        return u64(&v) ? NSNumber::numberWithLongLong(static_cast<long long>(v)) : nullptr;
      }
      case kFloat: {
        uint32_t bits = 0;
        if (!u32(&bits)) return nullptr;
        float f;
        std::memcpy(&f, &bits, 4);
        return NSNumber::numberWithFloat(f);
      }
      case kDouble: {
        uint64_t bits = 0;
        if (!u64(&bits)) return nullptr;
        double d;
        std::memcpy(&d, &bits, 8);
        return NSNumber::numberWithDouble(d);
      }
      case kArray: {
        uint32_t count = 0;
        // Every element takes at least two bytes, which bounds the count by the input.
        if (!u32(&count) || count > left() / 2) return nullptr;
        auto array = std::make_shared<NSMutableArray>();
        for (uint32_t i = 0; i < count; ++i) {
          auto item = read(depth + 1);
          if (!item) return nullptr;
          array->addObject(std::move(item));
        }
        return array;
      }
      case kDictionary: {
        uint32_t count = 0;
        // The smallest entry is six bytes: four for the length of an empty key and two for the
        // shortest value, a boolean. With 20 bytes left, a count above 3 is refused.
        if (!u32(&count) || count > left() / 6) return nullptr;
        auto dictionary = std::make_shared<NSMutableDictionary>();
        for (uint32_t i = 0; i < count; ++i) {
          std::string key;
          // A key that occurs twice fails the archive; the later value does not replace the
          // earlier one.
          if (!text(&key) || dictionary->objectForKey(key)) return nullptr;
          auto value = read(depth + 1);
          if (!value) return nullptr;
          dictionary->setObject(std::move(value), key);
        }
        return dictionary;
      }
      default:
        return nullptr;
    }
  }

  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace

std::shared_ptr<NSData> NSArchiver::archivedDataWithRootObject(const NSObject* root) {
  Writer writer;
  writer.bytes.assign(kMagic, kMagic + 4);
  writer.bytes.push_back(kVersion);
  if (!writer.object(root, 0)) return nullptr;
  return std::make_shared<NSData>(std::move(writer.bytes));
}

std::shared_ptr<NSObject> NSUnarchiver::unarchiveObjectWithData(const NSData* data) {
  return data ? unarchiveObjectWithBytes(data->bytes(), data->length()) : nullptr;
}

std::shared_ptr<NSObject> NSUnarchiver::unarchiveObjectWithBytes(const uint8_t* bytes, size_t length) {
  if (!bytes) return nullptr;
  return Reader(bytes, length).root();
}
