#pragma once

#include "audio_clip.h"

#include <filesystem>

namespace kvhost {

// Reads a mono or stereo sound file (any format libsndfile knows) at its own sample rate. Any other
// channel count, an unreadable file or a truncated one is a HostError.
AudioClip read_wav(const std::filesystem::path& path);

// Writes a 32-bit float WAV at the clip's rate and channel count; the target only appears once the
// whole file is written.
void write_wav(const std::filesystem::path& path, const AudioClip& clip);

}  // namespace kvhost
