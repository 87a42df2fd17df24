// The process-wide list of registered components and the instance records.
#pragma once

#include <AudioUnit/AudioUnit.h>

// A component is never unregistered: its address stays valid for the process.
struct OpaqueAudioComponent {
  AudioComponentDescription description;
  CFStringRef name;  // retained
  UInt32 version;
  // Exactly one of the two makes the plug-in instance: a factory registered
  // in process, or the entry function of a loaded bundle.
  AudioComponentFactoryFunction factory;
  void* (*entry)(const AudioComponentDescription*);
};

struct ComponentInstanceRecord {
  AudioComponent component;
  AudioComponentPlugInInterface* plugIn;
};

namespace kv_audiotoolbox {

// Takes ownership of the name reference.
AudioComponent registerComponent(const OpaqueAudioComponent& inComponent);

}  // namespace kv_audiotoolbox
