// Arbitrary bytes as an .aupreset file through kvhost's reader and, where the reader takes them,
// into the effect, then a few blocks rendered: the reader refuses with a clear error or hands
// over a dictionary, and the effect renders finite, bounded audio either way.
#include "fuzz_effects.h"
#include "host_error.h"
#include "preset_file.h"

#include <fstream>
#include <unistd.h>

namespace {

// One file per fuzzing process, rewritten for every input.
const std::filesystem::path& preset_path() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kv-fuzz-" + std::to_string(getpid()) + ".aupreset");
  return path;
}

}  // namespace

// Input: the effect, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::FuzzInput input(data, size);
  const std::uint8_t pick = input.byte();
  const auto bytes = input.rest();
  std::ofstream(preset_path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto effect = kvfuzz::open_effect(pick, 2);
  try {
    const auto state = kvhost::read_preset(preset_path());
    effect->try_restore_state(state.get());
  } catch (const kvhost::HostError&) {
    // Refused with a message: what the reader must do with a file that is no preset.
  }
  kvfuzz::render_and_check(*effect, 2, kvfuzz::kSliceFrames, kvfuzz::kSlices);
  return 0;
}
