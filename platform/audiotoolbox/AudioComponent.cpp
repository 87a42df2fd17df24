/*
 * Keeps the process-wide list of components and creates and closes instances of them. Registration
 * copies a record into the list, and the address of that copy is the handle that searches return
 * and the other calls take. Making an instance checks the handle against the list, asks the
 * component's factory or bundle entry function for a plug-in interface, then opens it. Disposal
 * runs in reverse, dropping event subscriptions for the instance before its plug-in is closed.
 */
#include "ComponentRegistry.h"
#include "EventRegistry.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Guards gComponents only. Records aren't modified once listed, so their fields are read without
// it.
std::mutex gRegistryMutex;
// The pointers keep each record at a fixed address while the vector grows, which matters because
// that address is the caller's handle.
std::vector<std::unique_ptr<OpaqueAudioComponent>> gComponents;

// Zero is a wildcard on the wanted side only: a zero in the registered description doesn't match a
// nonzero request.
bool fieldMatches(OSType inWanted, OSType inActual) { return inWanted == 0 || inWanted == inActual; }

bool matches(const AudioComponentDescription& inWanted, const AudioComponentDescription& inActual) {
  return fieldMatches(inWanted.componentType, inActual.componentType) &&
         fieldMatches(inWanted.componentSubType, inActual.componentSubType) &&
         fieldMatches(inWanted.componentManufacturer, inActual.componentManufacturer);
}

// Call with gRegistryMutex held. It compares addresses without dereferencing the handle, and null
// yields false.
bool isRegistered(AudioComponent inComponent) {
  for (const auto& component : gComponents)
    if (component.get() == inComponent) return true;
  return false;
}

}  // namespace

namespace kv_audiotoolbox {

AudioComponent registerComponent(const OpaqueAudioComponent& inComponent) {
  std::lock_guard lock(gRegistryMutex);
  gComponents.push_back(std::make_unique<OpaqueAudioComponent>(inComponent));
  return gComponents.back().get();
}

}  // namespace kv_audiotoolbox

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc) {
  if (inDesc == nullptr) return nullptr;
  std::lock_guard lock(gRegistryMutex);
  size_t next = 0;
  if (inComponent != nullptr) {
    while (next < gComponents.size() && gComponents[next].get() != inComponent) ++next;
    // Step past the given component. With three entries and the second given, the scan resumes at
    // index 2; an unknown handle leaves next at 4, so the search returns null.
    ++next;
  }
  for (; next < gComponents.size(); ++next)
    if (matches(*inDesc, gComponents[next]->description)) return gComponents[next].get();
  return nullptr;
}

UInt32 AudioComponentCount(const AudioComponentDescription* inDesc) {
  if (inDesc == nullptr) return 0;
  std::lock_guard lock(gRegistryMutex);
  UInt32 count = 0;
  for (const auto& component : gComponents)
    if (matches(*inDesc, component->description)) ++count;
  return count;
}

// The name is retained for the caller, who must release it.
OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName) {
  if (inComponent == nullptr || outName == nullptr) return kAudio_ParamError;
  *outName = static_cast<CFStringRef>(CFRetain(inComponent->name));
  return noErr;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc) {
  if (inComponent == nullptr || outDesc == nullptr) return kAudio_ParamError;
  *outDesc = inComponent->description;
  return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
  if (inComponent == nullptr || outVersion == nullptr) return kAudio_ParamError;
  *outVersion = inComponent->version;
  return noErr;
}

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName, UInt32 inVersion,
                                      AudioComponentFactoryFunction inFactory) {
  if (inDesc == nullptr || inName == nullptr || inFactory == nullptr) return nullptr;
  OpaqueAudioComponent component{*inDesc, static_cast<CFStringRef>(CFRetain(inName)), inVersion, inFactory, nullptr};
  return kv_audiotoolbox::registerComponent(component);
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance) {
  if (outInstance == nullptr) return kAudio_ParamError;
  *outInstance = nullptr;
  {
    // The lock ends before plug-in code runs, since a factory that registers or searches
    // components would otherwise deadlock on this non-recursive mutex.
    std::lock_guard lock(gRegistryMutex);
    if (!isRegistered(inComponent)) return kAudio_ParamError;
  }
  const AudioComponentDescription& description = inComponent->description;
  AudioComponentPlugInInterface* plugIn =
      inComponent->factory != nullptr ? inComponent->factory(&description)
                                      : static_cast<AudioComponentPlugInInterface*>(inComponent->entry(&description));
  if (plugIn == nullptr) return kAudioUnitErr_FailedInitialization;

  auto* instance = new ComponentInstanceRecord{inComponent, plugIn};
  const OSStatus status = plugIn->Open(plugIn, instance);
  if (status != noErr) {
    // A failed Open is still paired with Close, and the caller's instance stays null.
    plugIn->Close(plugIn);
    delete instance;
    return status;
  }
  *outInstance = instance;
  return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
  if (inInstance == nullptr) return kAudio_ParamError;
  // Must precede Close: event delivery reads parameter values from subscribed units, so none may
  // still refer to this one.
  kv_audiotoolbox::forgetUnitEvents(inInstance);
  const OSStatus status = inInstance->plugIn->Close(inInstance->plugIn);
  delete inInstance;
  return status;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
  return inInstance != nullptr ? inInstance->component : nullptr;
}
