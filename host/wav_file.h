#pragma once

#include "audio_clip.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kvhost {

// Reads a mono or stereo sound file (any format libsndfile knows) at its own sample rate, every
// frame that can be read. Any other channel count or an unreadable file is a HostError.
AudioClip read_wav(const std::filesystem::path& path);

// The frames a WAV file's header promises: its data chunk's size in whole frames. None for a file
// that is not a RIFF WAVE, or whose header does not get as far as the data chunk's size. A file cut
// short holds fewer frames than this.
std::optional<std::uint64_t> promised_frame_count(const std::filesystem::path& path);

// Writes a 32-bit float WAV at the clip's rate and channel count; the target only appears once the
// whole file is written.
void write_wav(const std::filesystem::path& path, const AudioClip& clip);

}  // namespace kvhost
