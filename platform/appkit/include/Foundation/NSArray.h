/*
 * Keeps shared_ptr elements in a vector that the mutable subclass edits in place through the
 * protected member, so an element stays alive at least as long as the array holds it.
 */
#pragma once
// Ordered collections of retained objects.
#include <Foundation/NSObject.h>
#include <vector>

class NSArray : public NSObject {
 public:
  NSArray() = default;
  explicit NSArray(std::vector<std::shared_ptr<NSObject>> objects) : objects_(std::move(objects)) {}

  NSUInteger count() const { return objects_.size(); }
  // nil past the end.
  NSObject* objectAtIndex(NSUInteger index) const;
  // Refers to the live vector, so a change made through NSMutableArray invalidates iterators taken
  // from it.
  const std::vector<std::shared_ptr<NSObject>>& objects() const { return objects_; }
  bool containsObject(const NSObject* object) const;
  bool isEqual(const NSObject* other) const override;

 protected:
  std::vector<std::shared_ptr<NSObject>> objects_;
};

class NSMutableArray : public NSArray {
 public:
  using NSArray::NSArray;
  void addObject(std::shared_ptr<NSObject> object);
  void insertObject(std::shared_ptr<NSObject> object, NSUInteger index);
  void removeObjectAtIndex(NSUInteger index);
  void removeAllObjects() { objects_.clear(); }
};
