/*
 * Reads and writes sound files through libsndfile, moving audio between the caller's per-channel
 * buffers and libsndfile's interleaved frames in bounded chunks. Reading also parses the RIFF
 * headers separately, to learn the frame count a WAV promises and to reject one cut off inside a
 * chunk header. Writing goes to a temporary path, so a writer must be committed after its last
 * write. The whole-clip functions are thin loops over the streaming reader and writer.
 */
#include "wav_file.h"

#include "host_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

namespace kvhost {
namespace {

constexpr std::size_t kChunkFrames = 4096;

// Starts at the last byte, the most significant one: 44 AC 00 00 gives 0xAC44, or 44100. The
// result holds 32 bits, so count must not exceed 4.
std::uint32_t little_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// What a RIFF WAVE file's chunk headers say, read without libsndfile.
struct WaveHeader {
  bool cut = false;  // the file ends inside a chunk's header before the data chunk's size
  std::optional<std::uint64_t> promised_frames;
};

WaveHeader read_wave_header(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char riff[12];
  // A file that cannot be opened fails this read too, and gives the same empty header as one that
  // is not a RIFF WAVE.
  if (!in.read(reinterpret_cast<char*>(riff), sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return {};
  // Chunks follow one another, each an ID, a 32-bit size and its bytes padded to an even count;
  // the frame size is in "fmt " (bytes 12 and 13: the block align), which comes before "data".
  std::uint32_t frame_bytes = 0;
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), sizeof(chunk))) {
    const std::uint32_t size = little_endian(chunk + 4, 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // A writer that streamed the file may leave the size at all ones: it promises nothing.
      if (frame_bytes == 0 || size == 0xFFFFFFFF) return {};
      // Division drops a partial frame: 20 bytes at 8 per frame promise 2.
      return {false, size / frame_bytes};
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      unsigned char format[16];
      if (!in.read(reinterpret_cast<char*>(format), sizeof(format))) return {};
      frame_bytes = little_endian(format + 12, 2);
      // Skips what is left of the chunk plus its pad byte: 0 bytes for size 16, 2 for size 17 or
      // 18.
      in.seekg(static_cast<std::streamoff>(size - sizeof(format) + (size & 1)), std::ios::cur);
    } else {
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
    }
  }
  // The loop ended on a failed 8-byte read. Between 1 and 7 bytes read means a header was cut; 0
  // means the file ended without a partial header.
  return {in.gcount() > 0, std::nullopt};
}

}  // namespace

WavReader::WavReader(const std::filesystem::path& path) : path_(path) {
  SF_INFO info{};
  file_.reset(sf_open(path.c_str(), SFM_READ, &info));
  // No handle exists after a failed open, so the null argument asks libsndfile for its last open
  // error.
  if (!file_) throw HostError("cannot read " + path.string() + ": " + sf_strerror(nullptr));
  if (info.channels != 1 && info.channels != 2)
    throw HostError(path.string() + " has " + std::to_string(info.channels) +
                    " channels; only mono and stereo files are supported");
  if (info.samplerate <= 0) throw HostError(path.string() + " has no valid sample rate");
  // libsndfile takes a data chunk whose size is cut off as an empty one.
  const WaveHeader header = read_wave_header(path);
  if (header.cut) throw HostError(path.string() + " is cut short inside its header");
  sample_rate_ = info.samplerate;
  channels_ = static_cast<std::size_t>(info.channels);
  // Clamped first, because a negative count would turn into a huge unsigned one.
  frames_ = static_cast<std::uint64_t>(std::max<sf_count_t>(info.frames, 0));
  promised_frames_ = header.promised_frames;
  interleaved_.resize(kChunkFrames * channels_);
}

// Each pass handles at most what interleaved_ holds: a request for 10000 frames reads 4096, 4096
// and 1808.
std::size_t WavReader::read(float* const* channels, std::size_t frames) {
  std::size_t done = 0;
  // Read in chunks until the end rather than trusting the header's frame count.
  while (done < frames) {
    const auto wanted = static_cast<sf_count_t>(std::min(frames - done, kChunkFrames));
    const sf_count_t got = sf_readf_float(file_.get(), interleaved_.data(), wanted);
    if (got <= 0) break;
    for (sf_count_t frame = 0; frame < got; ++frame)
      for (std::size_t channel = 0; channel < channels_; ++channel)
        channels[channel][done + static_cast<std::size_t>(frame)] = interleaved_[frame * channels_ + channel];
    done += static_cast<std::size_t>(got);
    if (got < wanted) break;
  }
  // End of file and a read error both stop the loop early; only this test tells them apart. Frames
  // already copied stay in the caller's buffers when it throws.
  if (sf_error(file_.get()) != SF_ERR_NO_ERROR)
    throw HostError("cannot read " + path_.string() + ": " + sf_strerror(file_.get()));
  return done;
}

WavWriter::WavWriter(const std::filesystem::path& path, double sample_rate, std::size_t channels)
    : path_(path), output_(path), channels_(channels), interleaved_(kChunkFrames * channels) {
  SF_INFO info{};
  // The header stores a whole number of hertz, so a fractional rate is rounded to the nearest.
  info.samplerate = static_cast<int>(std::lround(sample_rate));
  info.channels = static_cast<int>(channels);
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  file_.reset(sf_open(output_.temporary_path().c_str(), SFM_WRITE, &info));
  if (!file_) throw HostError("cannot write " + path.string() + ": " + sf_strerror(nullptr));
}

void WavWriter::write(const float* const* channels, std::size_t frames) {
  for (std::size_t start = 0; start < frames; start += kChunkFrames) {
    const std::size_t count = std::min(kChunkFrames, frames - start);
    for (std::size_t frame = 0; frame < count; ++frame)
      for (std::size_t channel = 0; channel < channels_; ++channel)
        interleaved_[frame * channels_ + channel] = channels[channel][start + frame];
    // A short count means the data did not all go out, as on a full disk.
    if (sf_writef_float(file_.get(), interleaved_.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count))
      throw HostError("cannot write " + path_.string() + ": " + sf_strerror(file_.get()));
  }
}

// Closing comes first because it finishes the file and can itself fail; the output is committed
// only after it succeeds. release() gives up ownership so the handle is not closed twice, and
// leaves file_ null, so nothing may be written afterwards.
void WavWriter::commit() {
  if (sf_close(file_.release()) != 0) throw HostError("cannot write " + path_.string());
  output_.commit();
}

AudioClip read_wav(const std::filesystem::path& path) {
  WavReader reader(path);
  AudioClip clip;
  clip.sample_rate = reader.sample_rate();
  clip.channels.resize(reader.channel_count());
  std::vector<std::vector<float>> chunk(reader.channel_count(), std::vector<float>(kChunkFrames));
  std::vector<float*> pointers;
  for (auto& channel : chunk) pointers.push_back(channel.data());
  // Grows the clip by what was really read, not by the header's count. Only the first `got`
  // samples are appended, since the rest of each chunk buffer is left over from earlier passes.
  for (std::size_t got; (got = reader.read(pointers.data(), kChunkFrames)) > 0;)
    for (std::size_t channel = 0; channel < clip.channel_count(); ++channel)
      clip.channels[channel].insert(clip.channels[channel].end(), chunk[channel].begin(),
                                    chunk[channel].begin() + static_cast<std::ptrdiff_t>(got));
  return clip;
}

// If a write throws, commit is never reached.
void write_wav(const std::filesystem::path& path, const AudioClip& clip) {
  WavWriter writer(path, clip.sample_rate, clip.channel_count());
  std::vector<const float*> pointers;
  for (const auto& channel : clip.channels) pointers.push_back(channel.data());
  writer.write(pointers.data(), clip.frame_count());
  writer.commit();
}

std::optional<std::uint64_t> promised_frame_count(const std::filesystem::path& path) {
  return read_wave_header(path).promised_frames;
}

}  // namespace kvhost
