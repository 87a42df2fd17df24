// Arbitrary bytes into the unarchiver: it refuses them or gives an object, and an object it gives
// archives again into bytes that unarchive to an object archiving to the same bytes.
#include <Foundation/NSArchiver.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto object = NSUnarchiver::unarchiveObjectWithBytes(data, size);
  if (!object) return 0;
  const auto archived = NSArchiver::archivedDataWithRootObject(object.get());
  const auto again = archived ? NSUnarchiver::unarchiveObjectWithData(archived.get()) : nullptr;
  const auto rearchived = again ? NSArchiver::archivedDataWithRootObject(again.get()) : nullptr;
  if (!rearchived || rearchived->vector() != archived->vector()) {
    std::fprintf(stderr, "fuzz check failed: an unarchived object does not archive and unarchive the same\n");
    std::abort();
  }
  return 0;
}
