// The base of every component object, and the entry dispatch that opens and
// closes a component class behind its exported factory function.
#pragma once

#include <AudioUnit/AudioUnit.h>

#include <new>

class ComponentBase {
 public:
  explicit ComponentBase(AudioComponentInstance inInstance);
  virtual ~ComponentBase();
  ComponentBase(const ComponentBase&) = delete;
  ComponentBase& operator=(const ComponentBase&) = delete;

  // Called right after construction and right before destruction.
  virtual void PostConstructor() {}
  virtual void PreDestructor() {}

  // The component's version, as the state and the host report it.
  virtual OSStatus Version() { return 0x00010000; }

  // The instance the host opened: the unit named in events and host calls.
  AudioComponentInstance GetComponentInstance() const { return mComponentInstance; }
  // The registered description of the component (all zero if unknown).
  AudioComponentDescription GetComponentDescription() const;

  // Runs inBody and turns an exception into a status: a thrown OSStatus is
  // returned as is, std::bad_alloc becomes kAudio_MemFullError and anything
  // else -1. No exception leaves a component entry.
  template <class Body>
  static OSStatus Guard(Body&& inBody) noexcept {
    try {
      return inBody();
    } catch (OSStatus status) {
      return status;
    } catch (const std::bad_alloc&) {
      return kAudio_MemFullError;
    } catch (...) {
      return -1;
    }
  }

 private:
  AudioComponentInstance mComponentInstance;
};

namespace ausdk {

// What a component's factory hands the host: the plug-in interface (first,
// so that the interface pointer is the instance pointer) and the object
// that Open constructs.
struct PlugInInstance {
  AudioComponentPlugInInterface mInterface;
  ComponentBase* mObject;
};

// Close destroys the object (if Open made one) and the plug-in instance.
OSStatus ComponentClose(void* self);

template <class Class>
class ComponentEntry {
 public:
  static void* Factory(const AudioComponentDescription*) {
    return new (std::nothrow) PlugInInstance{{&Open, &ComponentClose, &Class::Lookup, nullptr}, nullptr};
  }

 private:
  static OSStatus Open(void* self, AudioComponentInstance inInstance) {
    auto* instance = static_cast<PlugInInstance*>(self);
    return ComponentBase::Guard([&] {
      auto* object = new Class(inInstance);
      instance->mObject = object;
      object->PostConstructor();
      return OSStatus(noErr);
    });
  }
};

}  // namespace ausdk

// Defines the exported factory function ClassEntry of a component class
// derived from AUBase (for example DornEntry for Dorn).
#define COMPONENT_ENTRY(Class)                                                                                    \
  extern "C" __attribute__((visibility("default"))) void* Class##Entry(const AudioComponentDescription* inDesc) { \
    return ::ausdk::ComponentEntry<Class>::Factory(inDesc);                                                       \
  }
