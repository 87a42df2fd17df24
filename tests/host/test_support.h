#pragma once

#include "audio_clip.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kvhost::test {

// A fresh directory removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the entries, sorted: shows that a failed command left nothing behind.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
  long peak_kilobytes = 0;  // the most memory the program held resident at once
};

// Runs a program with the given arguments and KV_COMPONENT_PATH set to the test components,
// capturing its output streams and its peak memory.
ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Writes a sound file in a format libsndfile writes (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...) from
// interleaved 16-bit frames; throws when libsndfile refuses.
void write_sound_file(const std::filesystem::path& path, int format, int channels, int rate,
                      const std::vector<short>& interleaved);

// A clip of deterministic noise in [-0.5, 0.5).
AudioClip make_noise_clip(std::size_t channels, std::size_t frames, double rate, unsigned seed);

}  // namespace kvhost::test
