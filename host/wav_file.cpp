#include "wav_file.h"

#include "host_error.h"
#include "output_file.h"

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>

namespace kvhost {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr sf_count_t kChunkFrames = 4096;

}  // namespace

AudioClip read_wav(const std::filesystem::path& path) {
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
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
  SndfileHandle file(sf_open(output.temporary_path().c_str(), SFM_WRITE, &info));
  if (!file) throw HostError("cannot write " + path.string() + ": " + sf_strerror(nullptr));

  const std::size_t channels = clip.channel_count();
  const std::size_t frames = clip.frame_count();
  std::vector<float> interleaved(static_cast<std::size_t>(kChunkFrames) * channels);
  for (std::size_t start = 0; start < frames; start += kChunkFrames) {
    std::size_t count = std::min<std::size_t>(kChunkFrames, frames - start);
    for (std::size_t frame = 0; frame < count; ++frame)
      for (std::size_t channel = 0; channel < channels; ++channel)
        interleaved[frame * channels + channel] = clip.channels[channel][start + frame];
    if (sf_writef_float(file.get(), interleaved.data(), static_cast<sf_count_t>(count)) !=
        static_cast<sf_count_t>(count))
      throw HostError("cannot write " + path.string() + ": " + sf_strerror(file.get()));
  }
  if (sf_close(file.release()) != 0) throw HostError("cannot write " + path.string());
  output.commit();
}

}  // namespace kvhost
