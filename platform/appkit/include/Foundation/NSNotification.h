#pragma once
// A named notification about an object (window closing and the like).
#include <Foundation/NSObject.h>

class NSNotification : public NSObject {
 public:
  NSNotification(std::string name, NSObject* object) : name_(std::move(name)), object_(object) {}
  const std::string& name() const { return name_; }
  NSObject* object() const { return object_; }

 private:
  std::string name_;
  NSObject* object_;
};
