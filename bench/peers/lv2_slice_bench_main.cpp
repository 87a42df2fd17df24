// lv2_slice_bench URI --signal FILE.wav [--slice N] [--seconds S] [--copies K] [--set SYMBOL=VALUE]...
// Runs K stereo copies of an installed LV2 plug-in over the signal and prints
// the timing of the slice loop alone. Exit status 3: the plug-in is not
// installed.
#include <cstdio>
#include <map>
#include <string>

#include "bench_signal.h"
#include "host_error.h"
#include "lv2_slice_host.h"

using namespace kvpeers;

namespace {

constexpr int kNotInstalled = 3;
constexpr unsigned kMaxCopies = 64;

// Splits each text at its first equals sign into a symbol and a number. When a symbol is given
// twice, the later value replaces the earlier one.
std::map<std::string, float> port_values(const std::vector<std::string>& assignments) {
  std::map<std::string, float> values;
  for (const auto& text : assignments) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) throw kvhost::HostError("--set takes SYMBOL=VALUE, not " + text);
    std::size_t used = 0;
    const std::string number = text.substr(equals + 1);
    const float value = std::stof(number, &used);
    // stof stops at the first character it cannot use, so the count of characters read exposes
    // trailing text: "0.5dB" uses 3 of 5 and is refused.
    if (used != number.size()) throw kvhost::HostError("--set " + text + ": the value is not a number");
    values[text.substr(0, equals)] = value;
  }
  return values;
}

// Looks the plug-in up in a temporary world of its own, so that a missing one can be told from
// other errors by its exit status before the signal is read. The plug-in belongs to the world, so
// the result is reduced to a bool before the world is freed.
bool installed(const std::string& uri) {
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  LilvNode* node = lilv_new_uri(world, uri.c_str());
  const bool found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node) != nullptr;
  lilv_node_free(node);
  lilv_world_free(world);
  return found;
}

int run(int argc, char** argv) {
  auto options = signal_options();
  options.push_back({"--copies", kvhost::OptionSpec::Kind::Value});
  options.push_back({"--set", kvhost::OptionSpec::Kind::Repeated});
  const kvhost::CommandLine line("lv2_slice_bench", {argv + 1, argv + argc}, options, {"URI"});
  const std::string& uri = line.positional(0);
  if (!installed(uri)) {
    std::fprintf(stderr, "%s: not installed\n", uri.c_str());
    return kNotInstalled;
  }
  const BenchSignal signal = load_bench_signal(line);
  const unsigned copies = kvhost::parse_count(line.value("--copies").value_or("1"), "--copies", 1, kMaxCopies);
  // The host keeps a reference to signal.clip, so signal has to be declared before it and live
  // longer.
  Lv2SliceHost host(uri, signal.clip, signal.slice, port_values(line.values("--set")), copies);
  const LoopTiming timing = run_slices(host, signal.clip.frame_count(), signal.slice);
  // The level is read after the loop and covers only the last slice processed.
  print_timing(timing, signal.clip.sample_rate, host.last_output_rms());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return kvhost::run_reporting_errors("lv2_slice_bench", [&] { return run(argc, argv); });
}
