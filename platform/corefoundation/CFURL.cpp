/*
 * Represents file URLs as objects built around an absolute path without repeated slashes or,
 * except for the root, trailing ones. The creators all end in makeFileURL, which anchors a
 * relative path at the current directory, normalises it and constructs the object; the constructor
 * derives the percent-encoded URL text once. The component functions edit the stored path as plain
 * text and pass it through makeFileURL again. Dot components and symbolic links are not resolved.
 */
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <unistd.h>

#include <string>

#include "CFRuntime.h"
#include "CFURLMake.h"

namespace {

// Keeps the first slash of each run, then drops trailing ones but never the last remaining
// character: "//a///b/" becomes "/a/b" and "///" becomes "/".
std::string normalised(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The current directory is read once, at creation, so a later chdir does not change an existing
// URL.
std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "/" + path;
  return std::string(cwd) + "/" + path;
}

// Works on bytes, so a non-ASCII character gives one escape for each UTF-8 byte: "é b" becomes
// "%C3%A9%20b". Slashes stay plain because they separate components.
std::string percentEncoded(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

struct KVCFURL : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kURLTypeID;
  KVCFURL(std::string p, bool dir) : Object(kTypeID, false), path(std::move(p)), isDirectory(dir) {
    std::string text = "file://" + percentEncoded(path);
    if (isDirectory && path != "/") text += '/';
    // The encoded text is pure ASCII, so it passes the UTF-8 check even when the path itself is
    // not valid UTF-8.
    string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  }
  ~KVCFURL() override { CFRelease(string); }

  bool equals(const Object& other) const override {
    const auto& o = static_cast<const KVCFURL&>(other);
    return path == o.path && isDirectory == o.isDirectory;
  }
  // Leaves out isDirectory, which is allowed: equal URLs still hash alike, and two that differ
  // only in the flag merely collide.
  CFHashCode hash() const override { return kvcf::hashBytes(path.data(), path.size()); }

  const std::string path;  // absolute and normalised
  // Taken from the caller; the file system is not consulted.
  const bool isDirectory;
  // Owned by this object and released in the destructor, so CFURLGetString hands it out only as a
  // borrowed reference.
  CFStringRef string;
};

namespace kvcf {

CFURLRef makeFileURL(const std::string& path, bool isDirectory) {
  if (path.empty()) return nullptr;
  return new KVCFURL(normalised(absolute(path)), isDirectory);
}

std::string filePath(CFURLRef url) {
  const auto* u = cast<KVCFURL>(url);
  return u == nullptr ? std::string() : u->path;
}

}  // namespace kvcf

CFTypeID CFURLGetTypeID(void) { return KVCFURL::kTypeID; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
  if (pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  return kvcf::makeFileURL(kvcf::stringOf(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
  if (buffer == nullptr || bufLen <= 0) return nullptr;
  std::string path(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen));
  // An embedded NUL would cut the path short wherever it is later used as a C string.
  if (path.find('\0') != std::string::npos) return nullptr;
  return kvcf::makeFileURL(path, isDirectory);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  const auto* u = kvcf::cast<KVCFURL>(anURL);
  if (u == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  // Gives null when the path holds bytes that are not valid UTF-8;
  // CFURLGetFileSystemRepresentation still delivers such a path.
  return CFStringCreateWithCString(nullptr, u->path.c_str(), kCFStringEncodingUTF8);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  const auto* u = kvcf::cast<KVCFURL>(url);
  // The comparison is >= to leave room for the NUL: a four-byte path needs a buffer of five.
  // Nothing is written on failure.
  if (u == nullptr || buffer == nullptr || maxBufLen <= 0 || u->path.size() >= static_cast<size_t>(maxBufLen))
    return false;
  u->path.copy(reinterpret_cast<char*>(buffer), u->path.size());
  buffer[u->path.size()] = 0;
  return true;
}

CFStringRef CFURLGetString(CFURLRef anURL) {
  const auto* u = kvcf::cast<KVCFURL>(anURL);
  return u == nullptr ? nullptr : u->string;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
  // Every URL here is absolute already.
  if (kvcf::cast<KVCFURL>(relativeURL) == nullptr) return nullptr;
  return static_cast<CFURLRef>(CFRetain(relativeURL));
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  const auto* u = kvcf::cast<KVCFURL>(anURL);
  return u != nullptr && u->isDirectory;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory) {
  const auto* u = kvcf::cast<KVCFURL>(url);
  if (u == nullptr || CFGetTypeID(pathComponent) != CFStringGetTypeID()) return nullptr;
  // The added slash may double one already there; normalising removes it, so "/" plus "a" goes
  // from "//a" to "/a".
  return kvcf::makeFileURL(u->path + "/" + kvcf::stringOf(pathComponent), isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  const auto* u = kvcf::cast<KVCFURL>(url);
  if (u == nullptr) return nullptr;
  // The path is absolute, so a slash is always found. "/a/b" gives "/a", "/a" has its slash at 0
  // and gives "/", and the root gives itself.
  const size_t slash = u->path.rfind('/');
  return kvcf::makeFileURL(slash == 0 ? "/" : u->path.substr(0, slash), true);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  const auto* u = kvcf::cast<KVCFURL>(url);
  if (u == nullptr) return nullptr;
  // The root has nothing after its slash, so it is returned as its own last component instead of
  // an empty string.
  const std::string last = u->path == "/" ? "/" : u->path.substr(u->path.rfind('/') + 1);
  return CFStringCreateWithCString(nullptr, last.c_str(), kCFStringEncodingUTF8);
}
