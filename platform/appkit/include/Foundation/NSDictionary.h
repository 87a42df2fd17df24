/*
 * Maps strings to shared_ptr values in an ordered map, so iterating entries() visits keys in
 * sorted order, and the mutable subclass edits that same map.
 */
#pragma once
// Dictionaries with string keys and retained object values.
#include <Foundation/NSObject.h>
#include <map>

class NSDictionary : public NSObject {
 public:
  using Storage = std::map<std::string, std::shared_ptr<NSObject>>;
  NSDictionary() = default;
  explicit NSDictionary(Storage entries) : entries_(std::move(entries)) {}

  NSUInteger count() const { return entries_.size(); }
  NSObject* objectForKey(const std::string& key) const;
  // The value when it is of class T, else null.
  template <class T>
  T* objectForKeyOfClass(const std::string& key) const {
    // A dynamic_cast of null is null, so a missing key and a value of another class give the same
    // answer.
    return dynamic_cast<T*>(objectForKey(key));
  }
  const Storage& entries() const { return entries_; }
  bool isEqual(const NSObject* other) const override;

 protected:
  Storage entries_;
};

class NSMutableDictionary : public NSDictionary {
 public:
  using NSDictionary::NSDictionary;
  void setObject(std::shared_ptr<NSObject> object, const std::string& key);
  void removeObjectForKey(const std::string& key) { entries_.erase(key); }
};
