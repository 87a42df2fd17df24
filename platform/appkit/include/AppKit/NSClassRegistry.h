#pragma once
// The classes an interface file may name, with their outlets, actions and
// properties by name. Each bundle has its own registry
// (NSBundle::classRegistry); names it does not know are looked up among the
// standard classes.
//
//   bundle->classRegistry().add<KV_Controller>("KV_Controller")
//       .outlet("tempo_field", &KV_Controller::tempo_field)     // T* member: not owned
//       .outlet("helper", &KV_Controller::helper)               // shared_ptr member: owned
//       .action("tempo_changed:", &KV_Controller::tempo_changed);
//   bundle->classRegistry().add<KV_Knob>("KV_Knob", "NSView")
//       .property("sweep", [](KV_Knob& knob, const NSNibProperties& p) { knob.set_sweep(p.number("sweep")); });
//
// A subclass lists its superclass's name to inherit its outlets, actions and
// properties; the superclass's properties are set first, each class's in the
// order it registered them.
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

class NSColor;
class NSImage;
class NSNumberFormatter;

// The properties an interface file gives one object, read with checks: a
// missing key, a value of the wrong kind or out of range fails the whole load.
class NSNibProperties {
 public:
  virtual ~NSNibProperties() = default;
  virtual bool has(const std::string& key) const = 0;
  virtual double number(const std::string& key) const = 0;  // finite
  virtual bool boolean(const std::string& key) const = 0;
  virtual std::string string(const std::string& key) const = 0;
  virtual long integer(const std::string& key, long lo, long hi) const = 0;
  virtual std::vector<std::string> strings(const std::string& key) const = 0;
  virtual std::shared_ptr<NSColor> color(const std::string& key) const = 0;  // [r, g, b] or [r, g, b, a]
  virtual std::shared_ptr<NSImage> image(const std::string& key) const = 0;  // an image resource of the bundle
  virtual std::shared_ptr<NSNumberFormatter> formatter(const std::string& key) const = 0;
  // Objects described inside the value (one, or a list), made as the file's others are.
  virtual std::shared_ptr<NSView> view(const std::string& key) const = 0;
  virtual std::vector<std::shared_ptr<NSView>> views(const std::string& key) const = 0;
  // Ends the load with the reason.
  [[noreturn]] void fail(const std::string& reason) const;
};

class NSClassRegistry {
 public:
  struct Outlet {
    std::function<bool(const NSObject* value)> accepts;
    std::function<void(NSObject& self, NSObject* value)> set;
  };
  // Sets one object from the values under its keys; called when the file
  // gives at least one of them.
  struct Property {
    std::vector<std::string> keys;
    std::function<void(NSObject& self, const NSNibProperties& values)> set;
  };
  struct Entry {
    std::string superclass;
    // Views get their frame; windows their content rectangle and style.
    std::function<std::shared_ptr<NSObject>(NSRect frame, NSUInteger styleMask)> create;
    std::function<bool(const NSObject*)> isInstance;
    std::map<std::string, Outlet> outlets;
    std::map<std::string, SEL> actions;
    std::vector<Property> properties;
  };

  template <class T>
  class Builder {
   public:
    explicit Builder(Entry& entry) : entry_(entry) {}
    // Members of T or of one of its base classes.
    template <class V, class C>
    requires std::is_base_of_v<C, T> Builder& outlet(const std::string& name, V* C::*member) {
      entry_.outlets[name] = {[](const NSObject* v) { return !v || dynamic_cast<const V*>(v); },
                              [member](NSObject& self, NSObject* v) {
                                static_cast<C&>(static_cast<T&>(self)).*member = dynamic_cast<V*>(v);
                              }};
      return *this;
    }
    template <class V, class C>
    requires std::is_base_of_v<C, T> Builder& outlet(const std::string& name, std::shared_ptr<V> C::*member) {
      entry_.outlets[name] = {[](const NSObject* v) { return !v || dynamic_cast<const V*>(v); },
                              [member](NSObject& self, NSObject* v) {
                                static_cast<C&>(static_cast<T&>(self)).*member = NSRetain(dynamic_cast<V*>(v));
                              }};
      return *this;
    }
    template <class A, class C>
    requires std::is_base_of_v<C, T> Builder& action(const std::string& name, void (C::*method)(A*)) {
      entry_.actions[name] = SEL(static_cast<void (T::*)(A*)>(method));
      return *this;
    }

    // A property read from one or more keys (several when they only make
    // sense together, as a matrix's rows and columns).
    template <class F>
    requires std::is_invocable_v<F, T&, const NSNibProperties&> Builder& property(std::vector<std::string> keys,
                                                                                  F set) {
      entry_.properties.push_back({std::move(keys), [set](NSObject& self, const NSNibProperties& values) {
                                     set(static_cast<T&>(self), values);
                                   }});
      return *this;
    }
    template <class F>
    requires std::is_invocable_v<F, T&, const NSNibProperties&> Builder& property(const std::string& key, F set) {
      return property(std::vector<std::string>{key}, std::move(set));
    }
    // Keys the loader itself reads when it makes the object (a frame).
    Builder& creationKeys(std::vector<std::string> keys) {
      entry_.properties.push_back({std::move(keys), [](NSObject&, const NSNibProperties&) {}});
      return *this;
    }

   private:
    Entry& entry_;
  };

  // Registers (or replaces) a class. T needs a constructor from NSRect when
  // it is a view, from (NSRect, style mask, backing, defer) when it is a
  // window, and a default constructor otherwise.
  template <class T>
  Builder<T> add(const std::string& name, const std::string& superclass = {}) {
    Entry& entry = entries_[name];
    entry = Entry{};
    entry.superclass = superclass;
    entry.isInstance = [](const NSObject* o) { return dynamic_cast<const T*>(o) != nullptr; };
    entry.create = [](NSRect frame, NSUInteger style) -> std::shared_ptr<NSObject> {
      if constexpr (std::is_base_of_v<NSWindow, T>)
        return std::make_shared<T>(frame, style, NSBackingStoreBuffered, false);
      else if constexpr (std::is_base_of_v<NSView, T>)
        return std::make_shared<T>(frame);
      else
        return std::make_shared<T>();
    };
    return Builder<T>(entry);
  }

  // The entry of a class here or among the standard classes; null if unknown.
  const Entry* find(const std::string& name) const;
  // The outlet or action of a class or its superclasses; null if none.
  const Outlet* findOutlet(const std::string& className, const std::string& outlet) const;
  const SEL* findAction(const std::string& className, const std::string& action) const;
  // The entries of a class and its superclasses, the topmost superclass first.
  std::vector<const Entry*> lineage(const std::string& className) const;
  // The standard classes (NSView, NSTextField, NSButton, ...).
  static NSClassRegistry& standard();
  Entry& entry(const std::string& name) { return entries_[name]; }

 private:
  std::map<std::string, Entry> entries_;
};
