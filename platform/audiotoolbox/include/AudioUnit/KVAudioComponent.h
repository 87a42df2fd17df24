// Loading component bundles by path, this platform's stand-in for the
// system's scan of the component folders.
#pragma once

#include <AudioUnit/AudioComponent.h>

AU_EXTERN_C_BEGIN

// Registers every component that the bundle directory at inBundlePath
// (X.component, with Contents/Info.plist and Contents/Linux/<executable>.so)
// describes in its AudioComponents array, and loads its executable. Loading
// the same path again registers nothing new. outFirst (may be NULL) receives
// the bundle's first component.
// Errors: kAudio_FileNotFoundError when there is no bundle or executable;
// kAudioUnitErr_InvalidFile when the executable cannot be loaded, the
// description is malformed or a factory function is missing.
AU_API OSStatus KVAudioComponentLoadBundle(const char* inBundlePath, AudioComponent* outFirst);

AU_EXTERN_C_END
