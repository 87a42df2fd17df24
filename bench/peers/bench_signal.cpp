/*
 * Turns the shared options into a stereo clip in memory and a slice length. The CommandLine passed
 * to load_bench_signal must have been built with the specs from signal_options.
 */
#include "bench_signal.h"

#include <algorithm>
#include <cmath>

#include "host_error.h"
#include "wav_file.h"

namespace kvpeers {

std::vector<kvhost::OptionSpec> signal_options() {
  using Kind = kvhost::OptionSpec::Kind;
  return {{"--signal", Kind::Value}, {"--slice", Kind::Value}, {"--seconds", Kind::Value}};
}

BenchSignal load_bench_signal(const kvhost::CommandLine& line) {
  BenchSignal signal;
  signal.clip = kvhost::read_wav(line.required("--signal", "the signal to run over"));
  if (signal.clip.channel_count() != 2) throw kvhost::HostError("the signal must be stereo");
  signal.slice = kvhost::parse_count(line.value("--slice").value_or("512"), "--slice", 1, kMaxSlice);
  if (const auto seconds = line.value("--seconds")) {
    const double wanted = std::round(kvhost::parse_positive(*seconds, "--seconds") * signal.clip.sample_rate);
    // Half a second at 48000 Hz keeps 24000 frames. The minimum matters because resize would pad a
    // shorter clip with zeros.
    const auto frames = std::min(signal.clip.frame_count(), static_cast<std::size_t>(wanted));
    for (auto& channel : signal.clip.channels) channel.resize(frames);
  }
  return signal;
}

}  // namespace kvpeers
