// ours_slice_bench EFFECT --signal FILE.wav [--slice N] [--seconds S] [--set NAME_OR_ID=VALUE]...
//                  [--curve SEQUENCE]...
// Runs one of our effects (a bundle name in this build's Components folder)
// over the signal and prints the timing of the slice loop alone. Exit status 3:
// the effect is not built in this build.
#include <cstdio>
#include <filesystem>

#include "bench_signal.h"
#include "component_slice_host.h"
#include "host_error.h"

using namespace kvpeers;

namespace {

constexpr int kNotBuilt = 3;

int run(int argc, char** argv) {
  auto options = signal_options();
  options.push_back({"--set", kvhost::OptionSpec::Kind::Repeated});
  options.push_back({"--curve", kvhost::OptionSpec::Kind::Repeated});
  const kvhost::CommandLine line("ours_slice_bench", {argv + 1, argv + argc}, options, {"EFFECT"});
  const auto bundle = std::filesystem::path(KV_COMPONENTS_DIR) / (line.positional(0) + ".component");
  if (!std::filesystem::is_directory(bundle)) {
    std::fprintf(stderr, "%s: not built yet\n", line.positional(0).c_str());
    return kNotBuilt;
  }
  const BenchSignal signal = load_bench_signal(line);
  std::vector<unsigned> curves;
  for (const auto& text : line.values("--curve")) curves.push_back(kvhost::parse_count(text, "--curve", 1, 8));
  ComponentSliceHost host(bundle, signal.clip, signal.slice, line.values("--set"), curves);
  const LoopTiming timing = run_slices(host, signal.clip.frame_count(), signal.slice);
  print_timing(timing, signal.clip.sample_rate, host.last_output_rms());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return kvhost::run_reporting_errors("ours_slice_bench", [&] { return run(argc, argv); });
}
