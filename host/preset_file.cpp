/*
 * Converts between property lists in memory and preset files on disk. Reading loads the whole
 * file, parses it and returns a dictionary the caller owns. Writing encodes the state before it
 * opens an OutputFile, so a state that cannot be encoded leaves the target alone. Core
 * Foundation's error objects are released unread, and the failure is reported as a HostError.
 */
#include "preset_file.h"

#include "host_error.h"
#include "output_file.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace kvhost {
namespace {

// Far above any real preset (the suite's hold eight 6 KB records), far below trouble.
constexpr std::uintmax_t kMaxPresetBytes = 16u << 20;

}  // namespace

CFRef<CFPropertyListRef> read_preset(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw HostError("cannot read preset " + path.string() + ": " + error.message());
  if (size > kMaxPresetBytes) throw HostError("preset " + path.string() + " is too large");
  std::ifstream in(path, std::ios::binary);
  std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its failbit set and is reported here, not as an empty file
  // that does not parse.
  if (!in.good() && !in.eof()) throw HostError("cannot read preset " + path.string());

  CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
  CFPropertyListFormat format{};
  CFErrorRef parse_error = nullptr;
  CFRef<CFPropertyListRef> state(
      CFPropertyListCreateWithData(kCFAllocatorDefault, data.get(), kCFPropertyListImmutable, &format, &parse_error));
  if (parse_error) CFRelease(parse_error);
  if (!state || CFGetTypeID(state.get()) != CFDictionaryGetTypeID())
    throw HostError(path.string() + " is not a preset (an XML property list dictionary)");
  return state;
}

void write_preset(const std::filesystem::path& path, CFPropertyListRef state) {
  CFErrorRef error = nullptr;
  CFRef<CFDataRef> data(CFPropertyListCreateData(kCFAllocatorDefault, state, kCFPropertyListXMLFormat_v1_0, 0, &error));
  if (error) CFRelease(error);
  if (!data) throw HostError("cannot encode the state of the effect as a preset");

  OutputFile output(path);
  {
    std::ofstream out(output.temporary_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get())), CFDataGetLength(data.get()));
    // Closing flushes the last buffered bytes, so a full disk may show only now; the stream has to
    // be tested after this and before commit.
    out.close();
    if (!out) throw HostError("cannot write " + path.string());
  }
  output.commit();
}

}  // namespace kvhost
