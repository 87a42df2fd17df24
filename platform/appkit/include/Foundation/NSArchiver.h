#pragma once
// A compact typed archive of strings, numbers, data, arrays and dictionaries
// (string keys): "KVAR", a version byte, then the root object. All integers
// are little-endian.
//
// The unarchiver checks every tag, length, count and the nesting depth, never
// reads past its input, needs the input to end exactly with the root object,
// and answers nil for anything else.
#include <Foundation/NSData.h>
#include <Foundation/NSObject.h>

class NSArchiver {
 public:
  // nil when the object holds something other than the five classes, or
  // nests deeper than kMaxDepth.
  static std::shared_ptr<NSData> archivedDataWithRootObject(const NSObject* root);
  static constexpr int kMaxDepth = 32;
  static constexpr uint8_t kVersion = 1;
};

class NSUnarchiver {
 public:
  static std::shared_ptr<NSObject> unarchiveObjectWithData(const NSData* data);
  static std::shared_ptr<NSObject> unarchiveObjectWithBytes(const uint8_t* bytes, size_t length);
};
