/*
 * Moves audio between sound files and AudioClip, which keeps one float vector per channel, while
 * libsndfile trades in interleaved frames. Reading and writing therefore both pass through a
 * buffer of a few thousand frames and reorder samples there. Writing goes to a temporary path and
 * commits as its last step, so a throw on the way skips the commit. The header probe does without
 * libsndfile and walks the RIFF chunks itself, decoding no samples.
 */
#include "wav_file.h"

#include "host_error.h"
#include "output_file.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace kvhost {
namespace {

// unique_ptr calls this only for a non-null handle, so a failed open never reaches sf_close.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr sf_count_t kChunkFrames = 4096;

// Starts at the last, most significant byte: 44 AC 00 00 gives 0xAC44, or 44100. A count above 4
// would shift the top bytes out.
std::uint32_t little_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

AudioClip read_wav(const std::filesystem::path& path) {
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  // With no handle to ask, a null argument fetches the error of the failed open.
  if (!file) throw HostError("cannot read " + path.string() + ": " + sf_strerror(nullptr));
  if (info.channels != 1 && info.channels != 2)
    throw HostError(path.string() + " has " + std::to_string(info.channels) +
                    " channels; only mono and stereo files are supported");
  if (info.samplerate <= 0) throw HostError(path.string() + " has no valid sample rate");

  AudioClip clip;
  clip.sample_rate = info.samplerate;
  clip.channels.resize(static_cast<std::size_t>(info.channels));
  std::vector<float> interleaved(static_cast<std::size_t>(kChunkFrames * info.channels));
  // Read in chunks until the end rather than trusting the header's frame count.
  for (;;) {
    sf_count_t got = sf_readf_float(file.get(), interleaved.data(), kChunkFrames);
    // Zero can mean the end of the file or a read error; the sf_error check after the loop tells
    // them apart.
    if (got <= 0) break;
    for (sf_count_t frame = 0; frame < got; ++frame)
      for (int channel = 0; channel < info.channels; ++channel)
        clip.channels[channel].push_back(interleaved[frame * info.channels + channel]);
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    throw HostError("cannot read " + path.string() + ": " + sf_strerror(file.get()));
  return clip;
}

void write_wav(const std::filesystem::path& path, const AudioClip& clip) {
  OutputFile output(path);
  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(clip.sample_rate));
  info.channels = static_cast<int>(clip.channel_count());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  // Declared after output, so a throw closes the file before output is destroyed.
  SndfileHandle file(sf_open(output.temporary_path().c_str(), SFM_WRITE, &info));
  if (!file) throw HostError("cannot write " + path.string() + ": " + sf_strerror(nullptr));

  const std::size_t channels = clip.channel_count();
  const std::size_t frames = clip.frame_count();
  std::vector<float> interleaved(static_cast<std::size_t>(kChunkFrames) * channels);
  for (std::size_t start = 0; start < frames; start += kChunkFrames) {
    // The last slice may be short: 10000 frames go out as 4096, 4096 and 1808.
    std::size_t count = std::min<std::size_t>(kChunkFrames, frames - start);
    for (std::size_t frame = 0; frame < count; ++frame)
      for (std::size_t channel = 0; channel < channels; ++channel)
        interleaved[frame * channels + channel] = clip.channels[channel][start + frame];
    if (sf_writef_float(file.get(), interleaved.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count))
      throw HostError("cannot write " + path.string() + ": " + sf_strerror(file.get()));
  }
  // Closing finishes the file and can itself fail, so it is checked before the commit. release()
  // keeps the deleter from closing a second time.
  if (sf_close(file.release()) != 0) throw HostError("cannot write " + path.string());
  output.commit();
}

std::optional<std::uint64_t> promised_frame_count(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  // Chunks follow one another, each an ID, a 32-bit size and its bytes padded to an even count;
  // the frame size is in "fmt " (bytes 12 and 13: the block align), which comes before "data".
  std::uint32_t frame_bytes = 0;
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), sizeof(chunk))) {
    const std::uint32_t size = little_endian(chunk + 4, 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // A writer that streamed the file may leave the size at all ones: it promises nothing.
      if (frame_bytes == 0 || size == 0xFFFFFFFF) return std::nullopt;
      // Integer division drops a partial frame: 1003 bytes at 8 per frame promise 125.
      return size / frame_bytes;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      unsigned char format[16];
      if (!in.read(reinterpret_cast<char*>(format), sizeof(format))) return std::nullopt;
      frame_bytes = little_endian(format + 12, 2);
      // 16 bytes are already consumed, so an 18-byte chunk skips 2 more.
      in.seekg(static_cast<std::streamoff>(size - sizeof(format) + (size & 1)), std::ios::cur);
    } else {
      // A "fmt " chunk under 16 bytes is also skipped here, leaving frame_bytes at zero. Widening
      // before adding the pad byte keeps the largest sizes from wrapping.
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
    }
  }
  return std::nullopt;
}

}  // namespace kvhost
