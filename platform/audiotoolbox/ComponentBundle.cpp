// Loads a component bundle: its Info.plist's AudioComponents entries become
// registered components made by the entry functions its executable exports.
#include <AudioUnit/AudioUnit.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ComponentRegistry.h"

namespace {

// Held for a whole load, so two threads can't register the same bundle twice. registerComponent
// takes the registry lock inside it, so never acquire them in the opposite order.
std::mutex gLoadMutex;
std::map<std::string, AudioComponent> gLoadedBundles;  // real path -> first component

using EntryFunction = void* (*)(const AudioComponentDescription*);

// The two strings are borrowed from the bundle's info dictionary and are valid only while the
// bundle is held.
struct ComponentEntryInfo {
  AudioComponentDescription description{};
  CFStringRef name = nullptr;
  UInt32 version = 0;
  CFStringRef factoryFunction = nullptr;
};

// The null test comes first because CFGetTypeID can't take null, which is what a missing
// dictionary key yields.
bool isString(const void* inValue) { return inValue != nullptr && CFGetTypeID(inValue) == CFStringGetTypeID(); }

// A four-character code written as a 4-byte string, first character highest.
bool fourCharCode(const void* inValue, OSType& outCode) {
  if (!isString(inValue)) return false;
  // Room for seven bytes and a terminator; longer strings fail the conversion, and lengths of five
  // to seven fail the size check below.
  char text[8] = {};
  if (!CFStringGetCString(static_cast<CFStringRef>(inValue), text, sizeof text, kCFStringEncodingUTF8)) return false;
  const std::string code(text);
  // Counts UTF-8 bytes, so four characters with an accented one among them are rejected.
  if (code.size() != 4) return false;
  outCode = 0;
  // "aufx" becomes 0x61756678. The unsigned type keeps bytes above 0x7F from sign-extending over
  // the earlier ones.
  for (unsigned char c : code) outCode = (outCode << 8) | c;
  return true;
}

// On false, outEntry may be partly filled and should be discarded.
bool readEntry(const void* inValue, ComponentEntryInfo& outEntry) {
  if (inValue == nullptr || CFGetTypeID(inValue) != CFDictionaryGetTypeID()) return false;
  auto dictionary = static_cast<CFDictionaryRef>(inValue);
  AudioComponentDescription& description = outEntry.description;
  if (!fourCharCode(CFDictionaryGetValue(dictionary, CFSTR("type")), description.componentType) ||
      !fourCharCode(CFDictionaryGetValue(dictionary, CFSTR("subtype")), description.componentSubType) ||
      !fourCharCode(CFDictionaryGetValue(dictionary, CFSTR("manufacturer")), description.componentManufacturer))
    return false;
  const void* name = CFDictionaryGetValue(dictionary, CFSTR("name"));
  const void* factory = CFDictionaryGetValue(dictionary, CFSTR("factoryFunction"));
  if (!isString(name) || !isString(factory)) return false;
  outEntry.name = static_cast<CFStringRef>(name);
  outEntry.factoryFunction = static_cast<CFStringRef>(factory);
  const void* version = CFDictionaryGetValue(dictionary, CFSTR("version"));
  if (version != nullptr) {
    // Read as 64 bits so that an out-of-range version is refused: 4294967296 fails here rather
    // than wrapping to 0. A missing version stays 0.
    SInt64 number = 0;
    if (CFGetTypeID(version) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt64Type, &number) || number < 0 ||
        number > UINT32_MAX)
      return false;
    outEntry.version = static_cast<UInt32>(number);
  }
  return true;
}

bool readEntries(CFBundleRef inBundle, std::vector<ComponentEntryInfo>& outEntries) {
  CFDictionaryRef info = CFBundleGetInfoDictionary(inBundle);
  if (info == nullptr) return false;
  const void* components = CFDictionaryGetValue(info, CFSTR("AudioComponents"));
  if (components == nullptr || CFGetTypeID(components) != CFArrayGetTypeID()) return false;
  auto array = static_cast<CFArrayRef>(components);
  const CFIndex count = CFArrayGetCount(array);
  // An empty list is an error, which guarantees that a successful load has a first component to
  // return.
  if (count == 0) return false;
  for (CFIndex i = 0; i < count; ++i) {
    ComponentEntryInfo entry;
    // One malformed entry rejects the whole bundle.
    if (!readEntry(CFArrayGetValueAtIndex(array, i), entry)) return false;
    outEntries.push_back(entry);
  }
  return true;
}

OSStatus loadBundle(const std::string& inPath, AudioComponent& outFirst) {
  CFStringRef path = CFStringCreateWithCString(nullptr, inPath.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFRelease(path);
  CFBundleRef bundle = url != nullptr ? CFBundleCreate(nullptr, url) : nullptr;
  if (url != nullptr) CFRelease(url);
  if (bundle == nullptr) return kAudio_FileNotFoundError;

  std::vector<ComponentEntryInfo> entries;
  OSStatus status = noErr;
  std::vector<EntryFunction> functions;
  if (!readEntries(bundle, entries)) {
    status = kAudioUnitErr_InvalidFile;
  } else if (CFURLRef executable = CFBundleCopyExecutableURL(bundle); executable == nullptr) {
    status = kAudio_FileNotFoundError;
  } else {
    CFRelease(executable);
    if (!CFBundleLoadExecutable(bundle)) status = kAudioUnitErr_InvalidFile;
  }
  // Resolve every function before registering anything. Components can't be unregistered, so a bad
  // name in the last entry must be found while backing out is still possible.
  for (size_t i = 0; status == noErr && i < entries.size(); ++i) {
    auto function =
        reinterpret_cast<EntryFunction>(CFBundleGetFunctionPointerForName(bundle, entries[i].factoryFunction));
    if (function == nullptr) status = kAudioUnitErr_InvalidFile;
    functions.push_back(function);
  }
  if (status != noErr) {
    CFRelease(bundle);
    return status;
  }
  // The bundle stays open (and its executable loaded) for the process.
  for (size_t i = 0; i < entries.size(); ++i) {
    // The registry takes over this extra reference to the name. The factory is null, so instances
    // are made through the entry function.
    const OpaqueAudioComponent component{entries[i].description, static_cast<CFStringRef>(CFRetain(entries[i].name)),
                                         entries[i].version, nullptr, functions[i]};
    AudioComponent registered = kv_audiotoolbox::registerComponent(component);
    if (i == 0) outFirst = registered;
  }
  return noErr;
}

}  // namespace

OSStatus KVAudioComponentLoadBundle(const char* inBundlePath, AudioComponent* outFirst) {
  if (inBundlePath == nullptr) return kAudio_ParamError;
  char resolved[PATH_MAX];
  // Resolving links and relative parts gives different spellings of one path the same key. It also
  // fails for a path that doesn't exist.
  if (realpath(inBundlePath, resolved) == nullptr) return kAudio_FileNotFoundError;
  std::lock_guard lock(gLoadMutex);
  const auto known = gLoadedBundles.find(resolved);
  AudioComponent first = known != gLoadedBundles.end() ? known->second : nullptr;
  if (first == nullptr) {
    const OSStatus status = loadBundle(resolved, first);
    if (status != noErr) return status;
    // Only successes are remembered, so a failed bundle is tried again on the next call.
    gLoadedBundles.emplace(resolved, first);
  }
  if (outFirst != nullptr) *outFirst = first;
  return noErr;
}
