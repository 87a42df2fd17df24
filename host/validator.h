#pragma once

#include "hosted_effect.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvhost {

// A conformance run over every answer a host relies on: parameter and property answers, render at
// many slice sizes, reset, state round trip, and refusal of bad property, parameter and state
// input; then renders with every value of every indexed parameter at 8, 44.1, 96 and 192 kHz,
// with random settings, with out-of-range values through restored state and with random
// well-formed sequence records, whose bytes a state round trip must keep. Any non-finite sample
// fails. Prints "PASS name" or "FAIL name: reason" per check and a summary line.
class Validator {
 public:
  Validator(std::filesystem::path bundle, std::ostream& out);

  // Runs every check; returns the names of the failed ones.
  std::vector<std::string> run();

 private:
  // A check passes when it returns no reason; a HostError is a failure with its message.
  using Check = std::function<std::optional<std::string>()>;
  void check(const std::string& name, const Check& body);

  std::optional<std::string> check_parameter_info();
  std::optional<std::string> check_property_answers();
  std::optional<std::string> check_render(UInt32 channels, UInt32 block);
  std::optional<std::string> check_too_many_frames();
  std::optional<std::string> check_reset();
  std::optional<std::string> check_state_round_trip();
  std::optional<std::string> check_custom_property_sizes();
  std::optional<std::string> check_unknown_properties();
  std::optional<std::string> check_bad_parameters();
  std::optional<std::string> check_foreign_state();
  std::optional<std::string> check_truncated_state();
  std::optional<std::string> check_non_dictionary_state();
  std::optional<std::string> check_still_renders();
  std::optional<std::string> check_indexed_values_at(double sample_rate);
  std::optional<std::string> check_random_settings();
  std::optional<std::string> check_out_of_range_state();
  std::optional<std::string> check_random_records();

  std::unique_ptr<HostedEffect> open_initialized(UInt32 channels, double sample_rate = 44100.0) const;
  // Renders noise in slices of `block`; a reason when the effect fails or outputs a non-finite sample.
  std::optional<std::string> render_noise(HostedEffect& effect, UInt32 channels, UInt32 block,
                                          std::size_t frames) const;

  std::filesystem::path bundle_;
  std::ostream& out_;
  std::unique_ptr<HostedEffect> effect_;  // opened uninitialized, initialized after the answer checks
  UInt32 channels_ = 2;
  std::vector<std::string> failures_;
  std::size_t checks_ = 0;
};

}  // namespace kvhost
