#pragma once
// The signal both programs run over and the options that choose it:
//   --signal FILE.wav   a stereo recording, read whole into memory
//   --slice FRAMES      frames per process call (default 512, at most kMaxSlice)
//   --seconds S         only the first S seconds (callgrind runs take a short piece)

#include <vector>

#include "audio_clip.h"
#include "command_line.h"

namespace kvpeers {

constexpr unsigned kMaxSlice = 4096;

struct BenchSignal {
  kvhost::AudioClip clip;
  unsigned slice = 512;
};

// The options above, for a CommandLine beside a program's own.
std::vector<kvhost::OptionSpec> signal_options();

// Reads the options above; a missing or non-stereo file is a HostError.
BenchSignal load_bench_signal(const kvhost::CommandLine& line);

}  // namespace kvpeers
