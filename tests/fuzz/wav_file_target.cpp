// Arbitrary bytes as a sound file through kvhost's reader, as render and edit read their input:
// whatever libsndfile hands over (files cut anywhere, odd formats, headers that promise more or
// less than the file holds), the reader refuses with a clear error or gives mono or stereo frames
// at a positive rate, slice by slice, never more than a slice asks for.
#include "host_error.h"
#include "wav_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kCanary = 7.0f;  // past each slice's end: the reader writes no further

// One file per fuzzing process, rewritten for every input.
const std::filesystem::path& sound_path() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kv-fuzz-" + std::to_string(getpid()) + ".wav");
  return path;
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace

// Input: the slice length to read in, minus 1, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t slice = 1 + data[0];
  std::ofstream(sound_path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  kvhost::promised_frame_count(sound_path());
  try {
    kvhost::WavReader reader(sound_path());
    check(reader.channel_count() == 1 || reader.channel_count() == 2, "a mono or stereo file");
    check(reader.sample_rate() > 0.0, "a positive rate");
    std::vector<std::vector<float>> channels(reader.channel_count(), std::vector<float>(slice + 1, kCanary));
    std::vector<float*> pointers;
    for (auto& channel : channels) pointers.push_back(channel.data());
    for (std::size_t got; (got = reader.read(pointers.data(), slice)) > 0;) {
      check(got <= slice, "no more frames than a slice asks for");
      for (const auto& channel : channels) check(channel[slice] == kCanary, "nothing written past the slice");
    }
  } catch (const kvhost::HostError&) {
    // Refused with a message: what the reader must do with a file it cannot take.
  }
  return 0;
}
