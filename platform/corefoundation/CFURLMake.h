// File URLs from paths inside the library.
#pragma once

#include <CoreFoundation/CFURL.h>

#include <string>

namespace kvcf {

// NULL for an empty path.
CFURLRef makeFileURL(const std::string& path, bool isDirectory);
// The URL's absolute path, or an empty string when url is not a URL.
std::string filePath(CFURLRef url);

}  // namespace kvcf
