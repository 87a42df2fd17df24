/*
 * Turns bundle directories on disk into shared bundle objects and answers questions about their
 * Info.plist values, resources and executable. A directory is resolved to its real path and
 * matched against one registry, so callers naming the same directory get the same object.
 * Info.plist is read when the object is made; the executable is opened at the first load request
 * and its handle then stays on the object. One mutex guards the registry list and the handles, and
 * since it is not recursive, nothing that takes it may be called while it is held.
 */
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/CFString.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "CFErrorMake.h"
#include "CFRuntime.h"
#include "CFURLMake.h"

const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");

namespace {

constexpr std::streamsize kMaxInfoPlistBytes = 1 << 20;

// When this returns false, *isDirectory keeps its old value, so callers start it at false.
bool exists(const std::string& path, bool* isDirectory = nullptr) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (isDirectory != nullptr) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}

// Gives each directory one spelling, so bundles can be compared as strings. The result is empty
// when the path does not resolve, as with an empty path.
std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) == nullptr ? std::string() : std::string(resolved);
}

CFDictionaryRef emptyDictionary() {
  return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

// The caller owns the result. A root that is some other type, such as an array, is released and
// replaced by an empty dictionary.
CFDictionaryRef readInfoDictionary(const std::string& bundlePath) {
  std::ifstream file(bundlePath + "/Contents/Info.plist", std::ios::binary);
  std::string text;
  if (file) {
    // Asking for one byte over the limit exposes a file that is too long: 1048576 bytes are
    // accepted, while 1048577 are refused without parsing.
    text.resize(static_cast<size_t>(kMaxInfoPlistBytes) + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
  }
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
  CFPropertyListRef list =
      text.size() > static_cast<size_t>(kMaxInfoPlistBytes)
          ? nullptr
          : CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
  CFRelease(data);
  if (CFGetTypeID(list) == CFDictionaryGetTypeID()) return static_cast<CFDictionaryRef>(list);
  if (list != nullptr) CFRelease(list);
  return emptyDictionary();
}

}  // namespace

struct KVCFBundle : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kBundleTypeID;
  // Members are initialised in declaration order, so path must stay declared before info, which is
  // read through it.
  explicit KVCFBundle(std::string p) : Object(kTypeID, false), path(std::move(p)), info(readInfoDictionary(path)) {}
  ~KVCFBundle() override { CFRelease(info); }

  // Borrowed from the info dictionary, so it lives as long as the bundle does.
  CFStringRef identifier() const {
    const void* id = CFDictionaryGetValue(info, kCFBundleIdentifierKey);
    return CFGetTypeID(id) == CFStringGetTypeID() ? static_cast<CFStringRef>(id) : nullptr;
  }

  const std::string path;  // real path of the bundle directory
  const CFDictionaryRef info;
  void* handle = nullptr;  // the loaded executable; guarded by the registry mutex
};

namespace {

// Every bundle made in this process, held for the life of the process.
struct Registry {
  std::mutex mutex;
  std::vector<KVCFBundle*> bundles;
};

// Never deleted, so bundle calls made while static objects are being destroyed still find it.
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

// Expects a path from realPath. Search and insertion share one lock, so two threads asking for the
// same new directory get one object. No reference is added for the caller.
KVCFBundle* bundleAt(const std::string& realDirectory) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (KVCFBundle* bundle : r.bundles)
    if (bundle->path == realDirectory) return bundle;
  auto* bundle = new KVCFBundle(realDirectory);
  r.bundles.push_back(bundle);
  return bundle;
}

// The list is in creation order, so the oldest live match wins.
CFBundleRef findByIdentifier(CFStringRef bundleID) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A bundle whose directory has gone (moved or reinstalled) must not shadow a live one.
  for (KVCFBundle* bundle : r.bundles)
    if (CFEqual(bundle->identifier(), bundleID) && exists(bundle->path)) return bundle;
  return nullptr;
}

// The bundle directory around a loaded ".../X/Contents/Linux/file", if any.
std::string enclosingBundle(std::string_view objectPath) {
  constexpr std::string_view kExecutableDirectory = "/Contents/Linux/";
  // "/opt/A.bundle/Contents/Linux/A.so" gives "/opt/A.bundle", while a file one level deeper, as
  // in "Contents/Linux/sub/x.so", gives an empty string.
  const size_t at = objectPath.rfind(kExecutableDirectory);
  if (at == std::string_view::npos || at == 0 ||
      objectPath.find('/', at + kExecutableDirectory.size()) != std::string_view::npos)
    return {};
  return std::string(objectPath.substr(0, at));
}

// Callback for dl_iterate_phdr; returning 0 keeps the iteration going. Entries without a name have
// no path to examine.
int collectObjectPath(dl_phdr_info* info, size_t, void* out) {
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
    static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
  return 0;
}

// Makes a bundle for every loaded shared object that sits in a bundle.
void registerLoadedBundles() {
  std::vector<std::string> objects;
  // Paths are gathered first, so the file reads and registry locking in bundleAt happen outside
  // the loader's iteration.
  dl_iterate_phdr(collectObjectPath, &objects);
  for (const std::string& object : objects) {
    const std::string directory = realPath(enclosingBundle(object));
    if (!directory.empty()) bundleAt(directory);
  }
}

// Refuses a ".." component, which would climb out of the directory the name is joined to. Whole
// components are compared, so "a/../b" is refused but "a..b" passes. An empty name passes too.
bool isSafeName(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Looks at the disk on each call. The names "Tool" and "Tool.so" both lead to
// Contents/Linux/Tool.so.
std::string executablePath(const KVCFBundle* bundle) {
  std::string file =
      kvcf::stringOf(static_cast<CFStringRef>(CFDictionaryGetValue(bundle->info, kCFBundleExecutableKey)));
  if (file.empty() || !isSafeName(file)) return {};
  if (!file.ends_with(".so")) file += ".so";
  const std::string path = bundle->path + "/Contents/Linux/" + file;
  bool isDirectory = false;
  return exists(path, &isDirectory) && !isDirectory ? path : std::string();
}

// Once a handle is stored no further dlopen is made, so this can run before each symbol lookup.
bool load(KVCFBundle* bundle, CFErrorRef* error) {
  const std::string path = executablePath(bundle);
  if (path.empty()) {
    kvcf::setError(error, kCFErrorDomainCocoa, 4, "The bundle's executable could not be found.");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (bundle->handle != nullptr) return true;
  }
  // Outside the lock: the executable's initialisers may look bundles up.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW makes an unresolved symbol fail here instead of at some later call. Reading dlerror
  // clears its message, so it is read once and kept.
  if (handle == nullptr) {
    const char* reason = dlerror();
    kvcf::setError(error, kCFErrorDomainCocoa, 3587, reason != nullptr ? reason : "dlopen failed");
    return false;
  }
  std::lock_guard<std::mutex> lock(registry().mutex);
  // Another thread may have got here first, in which case its handle stays. For the same file
  // dlopen gives both threads the same handle.
  if (bundle->handle == nullptr) bundle->handle = handle;
  return true;
}

void* loadedHandle(const KVCFBundle* bundle) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  return bundle->handle;
}

}  // namespace

CFTypeID CFBundleGetTypeID(void) { return KVCFBundle::kTypeID; }

// The extra retain is the caller's reference; the registry keeps its own, so a caller's release
// does not end the bundle.
CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  const std::string directory = realPath(kvcf::filePath(bundleURL));
  bool isDirectory = false;
  if (directory.empty() || !exists(directory, &isDirectory) || !isDirectory) return nullptr;
  KVCFBundle* bundle = bundleAt(directory);
  bundle->retain();
  return bundle;
}

// The result is not retained for the caller. Loaded objects are scanned after a miss, which picks
// up bundles that came in without CFBundleCreate, for example through a plain dlopen.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (CFGetTypeID(bundleID) != CFStringGetTypeID()) return nullptr;
  if (CFBundleRef bundle = findByIdentifier(bundleID)) return bundle;
  registerLoadedBundles();
  return findByIdentifier(bundleID);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  const auto* b = kvcf::cast<KVCFBundle>(bundle);
  return b == nullptr ? nullptr : b->identifier();
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  const auto* b = kvcf::cast<KVCFBundle>(bundle);
  return b == nullptr ? nullptr : kvcf::makeFileURL(b->path, true);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  const auto* b = kvcf::cast<KVCFBundle>(bundle);
  return b == nullptr ? nullptr : b->info;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  return CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle), key);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  const auto* b = kvcf::cast<KVCFBundle>(bundle);
  std::string name = kvcf::stringOf(resourceName);
  const std::string type = kvcf::stringOf(resourceType);
  const std::string subdirectory = kvcf::stringOf(subDirName);
  if (b == nullptr || name.empty()) return nullptr;
  // The type may come with or without its dot: "icon" with "png" or ".png" gives "icon.png".
  if (!type.empty()) name += (type.front() == '.' ? "" : ".") + type;
  // Checked after the type is joined, because joining can itself make a "..", as with name "." and
  // type ".".
  if (!isSafeName(name) || !isSafeName(subdirectory)) return nullptr;
  std::string path = b->path + "/Contents/Resources/";
  if (!subdirectory.empty()) path += subdirectory + "/";
  path += name;
  // A resource may be a directory, and the URL has to be told which it is.
  bool isDirectory = false;
  if (!exists(path, &isDirectory)) return nullptr;
  return kvcf::makeFileURL(path, isDirectory);
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  const auto* b = kvcf::cast<KVCFBundle>(bundle);
  if (b == nullptr) return nullptr;
  const std::string path = executablePath(b);
  return path.empty() ? nullptr : kvcf::makeFileURL(path, false);
}

Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef* error) {
  KVCFBundle* b = kvcf::castMutable<KVCFBundle>(bundle);
  if (b == nullptr) {
    kvcf::setError(error, kCFErrorDomainCocoa, 4, "Not a bundle.");
    return false;
  }
  return load(b, error);
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) { return CFBundleLoadExecutableAndReturnError(bundle, nullptr); }

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  const auto* b = kvcf::cast<KVCFBundle>(bundle);
  return b != nullptr && loadedHandle(b) != nullptr;
}

// Loads the executable on demand. A failed load and a missing symbol both give null;
// CFBundleLoadExecutableAndReturnError reports why a load failed.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  KVCFBundle* b = kvcf::castMutable<KVCFBundle>(bundle);
  const std::string name = kvcf::stringOf(functionName);
  if (b == nullptr || name.empty() || !load(b, nullptr)) return nullptr;
  return dlsym(loadedHandle(b), name.c_str());
}
