#include "cf_ref.h"

#include <vector>

namespace kvhost {

std::string to_std_string(CFStringRef string) {
  if (!string || CFGetTypeID(string) != CFStringGetTypeID()) return {};
  // UTF-8 needs at most 4 bytes per UTF-16 unit, plus the terminator.
  std::vector<char> buffer(static_cast<std::size_t>(CFStringGetLength(string)) * 4 + 1);
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
  return buffer.data();
}

}  // namespace kvhost
