/*
 * Owns a copy of a byte sequence that has no mutating member, so length and contents stay fixed
 * after construction.
 */
#pragma once
// An immutable byte buffer.
#include <Foundation/NSObject.h>
#include <cstdint>
#include <vector>

class NSData : public NSObject {
 public:
  NSData() = default;
  explicit NSData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  static std::shared_ptr<NSData> dataWithBytes(const void* bytes, NSUInteger length);

  // Borrowed from the vector: valid only while this object lives, and possibly null when the
  // length is 0.
  const uint8_t* bytes() const { return bytes_.data(); }
  NSUInteger length() const { return bytes_.size(); }
  const std::vector<uint8_t>& vector() const { return bytes_; }
  // Copies min(length, size) bytes into buffer.
  void getBytes(void* buffer, NSUInteger length) const;
  bool isEqual(const NSObject* other) const override;
  bool writeToFile(const std::string& path) const;

 private:
  std::vector<uint8_t> bytes_;
};
