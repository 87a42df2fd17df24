#pragma once
// The root of the object model. Objects live in std::shared_ptr: holding a
// shared_ptr is a retain, dropping it a release, so a setter that assigns a
// shared_ptr retains the new object before it releases the old one and setting
// the same object twice is safe. Outlets are plain pointers and own nothing.
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  virtual ~NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  // Sent to every object an interface file created, after all its connections.
  virtual void awakeFromNib() {}
  virtual std::string description() const;
  virtual bool isEqual(const NSObject* other) const { return other == this; }

  // Hands one reference to the innermost autorelease pool and returns the object.
  NSObject* autorelease();
};

// A new reference to an object that lives in a shared_ptr. An object that
// does not (one on the stack, a member, one being destroyed) cannot be
// retained: the answer is null, so that nothing holds it as if it owned it.
template <class T>
std::shared_ptr<T> NSRetain(T* object) {
  if (!object) return nullptr;
  std::shared_ptr<NSObject> held = object->weak_from_this().lock();
  if (!held) return nullptr;
  return std::shared_ptr<T>(std::move(held), object);
}

// A selector: an operation of some class taking one object argument. Performing
// it on a target of another class does nothing and answers false.
class SEL {
 public:
  SEL() = default;
  template <class T, class A>
  requires std::derived_from<T, NSObject> && std::derived_from<A, NSObject> SEL(void (T::*method)(A*))
      : invoke_([method](NSObject* target, NSObject* argument) {
          T* receiver = dynamic_cast<T*>(target);
          if (!receiver) return false;
          (receiver->*method)(dynamic_cast<A*>(argument));
          return true;
        }) {}
  explicit operator bool() const { return static_cast<bool>(invoke_); }
  bool perform(NSObject* target, NSObject* argument) const { return invoke_ && target && invoke_(target, argument); }

 private:
  std::function<bool(NSObject*, NSObject*)> invoke_;
};

using BOOL = bool;
constexpr bool YES = true;
constexpr bool NO = false;
using NSInteger = long;
using NSUInteger = unsigned long;
