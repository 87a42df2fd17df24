/*
 * Holds the host's instance handle, answers description queries with it, and tears down a plug-in
 * instance when the host closes it.
 */
#include "ComponentBase.h"

ComponentBase::ComponentBase(AudioComponentInstance inInstance) : mComponentInstance(inInstance) {}

ComponentBase::~ComponentBase() = default;

AudioComponentDescription ComponentBase::GetComponentDescription() const {
  AudioComponentDescription description{};
  AudioComponentGetDescription(AudioComponentInstanceGetComponent(mComponentInstance), &description);
  return description;
}

namespace ausdk {

OSStatus ComponentClose(void* self) {
  auto* instance = static_cast<PlugInInstance*>(self);
  const OSStatus status = ComponentBase::Guard([&] {
    if (instance->mObject != nullptr) {
      // Runs while the object is still whole, so virtual calls reach the derived class.
      instance->mObject->PreDestructor();
      delete instance->mObject;
    }
    return OSStatus(noErr);
  });
  // Outside the guard, so the instance is freed even if the teardown throws.
  delete instance;
  return status;
}

}  // namespace ausdk
