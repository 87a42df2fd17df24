// Bundles: directories laid out as on macOS.
//   X.component/Contents/Info.plist         XML property list: CFBundleIdentifier,
//                                           CFBundleExecutable, ...
//   X.component/Contents/Linux/<exec>.so    the executable named by CFBundleExecutable
//   X.component/Contents/Resources/...      resources
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFError.h>
#include <CoreFoundation/CFURL.h>

typedef struct KVCFBundle* CFBundleRef;

CF_EXTERN_C_BEGIN

CF_EXPORT const CFStringRef kCFBundleIdentifierKey;
CF_EXPORT const CFStringRef kCFBundleExecutableKey;
CF_EXPORT const CFStringRef kCFBundleNameKey;
CF_EXPORT const CFStringRef kCFBundleVersionKey;

CF_EXPORT CFTypeID CFBundleGetTypeID(void);

// The bundle at a directory; NULL when there is no such directory. Bundles are
// unique per directory (the same object comes back, retained) and stay known
// to the process once created. A missing or unreadable Info.plist gives an
// empty info dictionary.
CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);

// A bundle created in this process, or one whose executable has been loaded
// into it by any means (dlopen included), with that identifier and whose
// directory still exists; not retained.
CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);

CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CF_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);

// Contents/Resources[/subDirName]/resourceName[.resourceType]; NULL when that
// file or directory does not exist or a name climbs out with "..".
CF_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                           CFStringRef subDirName);
// NULL when the Info.plist names no executable or the file does not exist.
CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);

// Loads the executable with dlopen (RTLD_NOW | RTLD_LOCAL).
CF_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
// As above; on failure *error (when error is not NULL) says why.
CF_EXPORT Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error);
CF_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// Loads the executable when needed; NULL when it or the symbol is missing.
CF_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

CF_EXTERN_C_END
