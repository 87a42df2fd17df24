// Components: descriptions, discovery, instances and the plug-in interface
// through which an instance's methods are looked up by selector.
#pragma once

#include <AudioUnit/CoreAudioTypes.h>

typedef struct AudioComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
} AudioComponentDescription;

typedef struct OpaqueAudioComponent* AudioComponent;
typedef struct ComponentInstanceRecord* AudioComponentInstance;

// Methods are looked up untyped and called through the exact type of the
// selector's function (see AUComponent.h).
typedef OSStatus (*AudioComponentMethod)(void* self, ...);

typedef struct AudioComponentPlugInInterface {
  OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
  OSStatus (*Close)(void* self);
  AudioComponentMethod (*Lookup)(SInt16 selector);
  void* reserved;
} AudioComponentPlugInInterface;

typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(const AudioComponentDescription* inDesc);

enum {
  kAudioComponentErr_InstanceInvalidated = -66749,
  kAudioComponentErr_DuplicateDescription = -66752,
  kAudioComponentErr_UnsupportedType = -66751,
  kAudioComponentErr_TooManyInstances = -66750,
  kAudioComponentErr_NotPermitted = -66748,
  kAudioComponentErr_InitializationTimedOut = -66747,
  kAudioComponentErr_InvalidFormat = -66746
};

AU_EXTERN_C_BEGIN

// Finds the next registered component after inComponent (NULL: the first)
// matching inDesc; a zero type, subtype or manufacturer matches anything.
AU_API AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc);
AU_API UInt32 AudioComponentCount(const AudioComponentDescription* inDesc);
// The caller releases the name.
AU_API OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName);
AU_API OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc);
AU_API OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion);

AU_API OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
AU_API OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
AU_API AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);

// Registers a component whose factory lives in this process.
AU_API AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                             UInt32 inVersion, AudioComponentFactoryFunction inFactory);

AU_EXTERN_C_END
