// kvsignal OUT.wav [--seconds S] [--rate HZ] [--channels 1|2]: writes the demo signal as a 32-bit
// float WAV (default 8 s, 44100 Hz, stereo).
#include "command_line.h"
#include "demo_signal.h"
#include "host_error.h"
#include "wav_file.h"

#include <cstdio>

using namespace kvhost;

namespace {

constexpr double kMaxSeconds = 3600.0;

// Parses the options, checks their limits and only then builds the clip, so a bad value ends the
// program before a file is written.
int write_signal(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  // Help is recognised only as the first word, and before CommandLine sees the words, so it works
  // without the output name.
  if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
    std::puts("usage: kvsignal OUT.wav [--seconds S] [--rate HZ] [--channels 1|2]");
    return 0;
  }
  CommandLine line("kvsignal", words,
                   {{"--seconds", OptionSpec::Kind::Value},
                    {"--rate", OptionSpec::Kind::Value},
                    {"--channels", OptionSpec::Kind::Value}},
                   {"OUT.wav"});
  // The default is given as text and takes the same path through the parser as a typed value.
  double seconds = parse_positive(line.value("--seconds").value_or("8"), "--seconds");
  // The whole clip is held in memory, so its length is bounded first: 3600 s at 44100 Hz is
  // already 158,760,000 frames per channel.
  if (seconds > kMaxSeconds)
    throw HostError("--seconds is limited to " + std::to_string(static_cast<int>(kMaxSeconds)));
  unsigned rate = parse_count(line.value("--rate").value_or("44100"), "--rate", 8000, 384000);
  unsigned channels = parse_count(line.value("--channels").value_or("2"), "--channels", 1, 2);
  write_wav(line.positional(0), make_demo_signal(seconds, rate, static_cast<int>(channels)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return run_reporting_errors("kvsignal", [&] { return write_signal(argc, argv); });
}
