#pragma once

#include "audio_clip.h"
#include "output_file.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace kvhost {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// A mono or stereo sound file (any format libsndfile knows) open for reading at its own sample
// rate, frame by frame. Any other channel count, an unreadable file and a WAV file cut short
// inside its header are HostErrors.
class WavReader {
 public:
  explicit WavReader(const std::filesystem::path& path);

  double sample_rate() const { return sample_rate_; }
  std::size_t channel_count() const { return channels_; }
  // The frames the file holds as its header reads; a file cut short gives fewer.
  std::uint64_t frame_count() const { return frames_; }
  // The frames a WAV file's header promises, as promised_frame_count gives them.
  std::optional<std::uint64_t> promised_frames() const { return promised_frames_; }
  const std::filesystem::path& path() const { return path_; }
  // Reads up to `frames` frames, one buffer per channel: the frames read, fewer than asked only
  // at the end of the file.
  std::size_t read(float* const* channels, std::size_t frames);

 private:
  std::filesystem::path path_;
  SndfileHandle file_;
  double sample_rate_ = 0.0;
  std::size_t channels_ = 0;
  std::uint64_t frames_ = 0;
  std::optional<std::uint64_t> promised_frames_;
  std::vector<float> interleaved_;
};

// A 32-bit float WAV written frame by frame under a temporary name; the target only appears on
// commit, once the whole file is written.
class WavWriter {
 public:
  WavWriter(const std::filesystem::path& path, double sample_rate, std::size_t channels);

  // Appends `frames` frames, one buffer per channel.
  void write(const float* const* channels, std::size_t frames);
  void commit();

 private:
  std::filesystem::path path_;
  OutputFile output_;
  SndfileHandle file_;
  std::size_t channels_;
  std::vector<float> interleaved_;
};

// The whole of a sound file, read as WavReader reads it.
AudioClip read_wav(const std::filesystem::path& path);

// The frames a WAV file's header promises: its data chunk's size in whole frames. None for a file
// that is not a RIFF WAVE, or whose header does not get as far as the data chunk's size. A file cut
// short holds fewer frames than this.
std::optional<std::uint64_t> promised_frame_count(const std::filesystem::path& path);

// Writes a whole clip as WavWriter writes it.
void write_wav(const std::filesystem::path& path, const AudioClip& clip);

}  // namespace kvhost
