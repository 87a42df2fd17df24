/*
 * Represents a bundle folder on disk: finds it, hands out one shared object per folder and locates
 * the resources in it. The lookups by address, by identifier and for the running program reduce to
 * a path and go through bundleWithPath(), which resolves links and consults a map behind a mutex.
 * Each object holds a CFBundle, when CoreFoundation can make one, and a class registry made on
 * first use. Resource lookups that match nothing return an empty string or null.
 */
#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSImage.h>
#include <Foundation/NSBundle.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <CoreFoundation/CoreFoundation.h>
#include <cstring>

namespace fs = std::filesystem;

namespace {
std::mutex bundlesMutex;
std::map<std::string, std::shared_ptr<NSBundle>>& bundles() {
  static std::map<std::string, std::shared_ptr<NSBundle>> all;
  return all;
}

std::string text(CFStringRef string) {
  if (!string) return {};
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8)) return {};
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string pathOf(CFURLRef url) {
  UInt8 buffer[4096];
  if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return {};
  return reinterpret_cast<const char*>(buffer);
}

// The bundle folder of a library at B/Contents/<platform>/<name>.so, else its folder.
std::string bundleFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  fs::path contents = folder.parent_path();
  // /opt/Synth/Contents/linux/synth.so gives /opt/Synth, while /opt/tools/synth.so gives
  // /opt/tools.
  if (contents.filename() == "Contents") return contents.parent_path().string();
  return folder.string();
}
}  // namespace

NSBundle::NSBundle(std::string path) : path_(std::move(path)) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path_.data()),
                                                         static_cast<CFIndex>(path_.size()), true);
  if (url) {
    cfBundle_ = CFBundleCreate(nullptr, url);
    CFRelease(url);
  }
  // Without a CFBundle the object still serves paths, and its identifier stays empty.
  if (cfBundle_) identifier_ = text(CFBundleGetIdentifier(cfBundle_));
}

NSBundle::~NSBundle() {
  if (cfBundle_) CFRelease(cfBundle_);
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
  std::error_code error;
  // The resolved path is the key, so a relative path and a symbolic link to the same folder give
  // the same object.
  fs::path canonical = fs::canonical(path, error);
  if (error || !fs::is_directory(canonical, error)) return nullptr;
  std::lock_guard lock(bundlesMutex);
  // A new folder gets an empty slot that is filled under the same lock, so two threads cannot make
  // two objects for it. The map keeps its own share, so a bundle outlives its last user.
  auto& slot = bundles()[canonical.string()];
  if (!slot) slot = std::make_shared<NSBundle>(canonical.string());
  return slot;
}

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return bundleWithPath(error ? "." : bundleFolderOf(exe));
}

std::shared_ptr<NSBundle> NSBundle::bundleForAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return mainBundle();
  std::error_code error;
  fs::path library = fs::canonical(info.dli_fname, error);
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // canonical() gives an empty path when it fails, which can happen because the name reported for
  // the program itself need not be a usable path.
  if (library.empty() || library == exe) return mainBundle();
  return bundleWithPath(bundleFolderOf(library));
}

std::shared_ptr<NSBundle> NSBundle::bundleWithIdentifier(const std::string& identifier) {
  if (identifier.empty()) return nullptr;
  CFStringRef name = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
  CFBundleRef found = name ? CFBundleGetBundleWithIdentifier(name) : nullptr;
  if (name) CFRelease(name);
  if (!found) return nullptr;
  // found is borrowed and must not be released; the URL comes from a Copy call and must be. Its
  // path then leads to the shared object for that folder.
  CFURLRef url = CFBundleCopyBundleURL(found);
  std::string path = pathOf(url);
  if (url) CFRelease(url);
  return path.empty() ? nullptr : bundleWithPath(path);
}

std::string NSBundle::resourcePath() const {
  std::error_code error;
  fs::path resources = fs::path(path_) / "Contents" / "Resources";
  // A bundle without Contents/Resources serves its resources from the top folder.
  return fs::is_directory(resources, error) ? resources.string() : path_;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
  // A name may not climb out of the resources.
  if (name.empty() || name.find('/') != std::string::npos || type.find('/') != std::string::npos || name == "..")
    return {};
  fs::path file = fs::path(resourcePath()) / (type.empty() ? name : name + "." + type);
  std::error_code error;
  return fs::is_regular_file(file, error) ? file.string() : std::string();
}

std::string NSBundle::pathForImageResource(const std::string& name) const {
  // "knob" finds knob.png; "knob.png" first tries knob.png.png and then the name as given.
  std::string path = pathForResource(name, "png");
  return path.empty() ? pathForResource(name, "") : path;
}

std::shared_ptr<NSImage> NSBundle::imageForResource(const std::string& name) const {
  std::string path = pathForImageResource(name);
  return path.empty() ? nullptr : NSImage::imageWithContentsOfFile(path);
}

NSClassRegistry& NSBundle::classRegistry() {
  if (!registry_) registry_ = std::make_unique<NSClassRegistry>();
  return *registry_;
}

bool NSBundle::loadNibNamed(const std::string& name, NSObject* owner) {
  if (!owner) return false;
  // typeid gives the owner's most derived class, not NSObject, and that class picks the bundle. It
  // throws for a null pointer, hence the test above.
  auto bundle = bundleForClass(typeid(*owner));
  return bundle && bundle->loadNibNamed(name, owner, nullptr);
}
