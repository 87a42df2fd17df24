// Argument vectors of any bytes and any length through kvhost's command-line parser, as each
// command parses its words, and through the readers of what the options carry (slice lengths,
// tempos, parameter settings against a product's parameters): each gives a parsed value or a
// clear error, whatever its length.
#include "commands.h"
#include "fuzz_effects.h"
#include "host_error.h"
#include "parameter_assignment.h"

#include <limits>

namespace {

// The parameters of each of the suite's products, read once; none for one that is not built.
const std::vector<std::vector<kvhost::ParameterDescription>>& product_parameters() {
  static const auto lists = [] {
    std::vector<std::vector<kvhost::ParameterDescription>> found;
    for (const auto& bundle : kvfuzz::effect_bundles())
      found.push_back(bundle.empty() ? std::vector<kvhost::ParameterDescription>{}
                                     : kvhost::HostedEffect(bundle).parameters());
    return found;
  }();
  return lists;
}

}  // namespace

// Input: the command (a byte, modulo the commands), the product whose parameters --set names (a
// byte), then the words, each ended by a zero byte (the last one by the input's end).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::FuzzInput input(data, size);
  const auto commands = kvhost::command_names();
  const std::string command = commands[input.byte() % commands.size()];
  const auto& parameters = product_parameters()[input.byte() % product_parameters().size()];
  const auto bytes = input.rest();
  std::vector<std::string> words(1);
  for (std::uint8_t byte : bytes) {
    if (byte == 0)
      words.emplace_back();
    else
      words.back().push_back(static_cast<char>(byte));
  }
  if (words.back().empty()) words.pop_back();
  try {
    const auto line = kvhost::parse_command(command, words);
    if (auto block = line.value("--block"))
      kvhost::parse_count(*block, "--block", 1, std::numeric_limits<unsigned>::max());
    if (auto tempo = line.value("--host-tempo")) kvhost::parse_positive(*tempo, "--host-tempo");
    for (const auto& text : line.values("--set")) kvhost::resolve_assignment(text, parameters);
  } catch (const kvhost::HostError&) {
    // Refused with a message naming what was wrong.
  }
  return 0;
}
