#pragma once

#include "cf_ref.h"

#include <filesystem>

namespace kvhost {

// An .aupreset file: an effect's class-info state as an XML property list. Reading refuses a
// missing, unreadable, oversized or malformed file and anything but a dictionary.
CFRef<CFPropertyListRef> read_preset(const std::filesystem::path& path);

// Writes the state as XML; the file appears only once it is complete.
void write_preset(const std::filesystem::path& path, CFPropertyListRef state);

}  // namespace kvhost
