/*
 * Turns one piece of command-line text into a parameter ID and a float that lies in that
 * parameter's range. The text is split at its first equals sign, the left side picks a parameter
 * from the list, and the right side is tried as a value string before it is read as a number. No
 * effect is touched here, and each way to fail throws a HostError that quotes the text or names
 * the parameter.
 */
#include "parameter_assignment.h"

#include "command_line.h"
#include "host_error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>

namespace kvhost {
namespace {

const ParameterDescription& find_parameter(const std::string& key,
                                           const std::vector<ParameterDescription>& parameters) {
  // Names are tried before IDs, so a parameter whose name is all digits is found by that name even
  // if another one has that number as its ID.
  auto by_name =
      std::find_if(parameters.begin(), parameters.end(), [&](const ParameterDescription& p) { return p.name == key; });
  if (by_name != parameters.end()) return *by_name;
  // Ten digits are enough for the largest 32-bit ID, 4294967295, and cannot overflow strtoull;
  // 9999999999 simply matches no ID.
  const bool numeric = !key.empty() && key.size() <= 10 &&
                       std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (numeric) {
    const unsigned long long id = std::strtoull(key.c_str(), nullptr, 10);
    auto by_id =
        std::find_if(parameters.begin(), parameters.end(), [&](const ParameterDescription& p) { return p.id == id; });
    if (by_id != parameters.end()) return *by_id;
  }
  throw HostError("unknown parameter '" + key + "' (see 'kvhost info')");
}

std::string quoted_list(const std::vector<std::string>& strings) {
  std::ostringstream list;
  for (std::size_t i = 0; i < strings.size(); ++i) list << (i ? ", " : "") << '"' << strings[i] << '"';
  return list.str();
}

}  // namespace

ParameterAssignment resolve_assignment(const std::string& text, const std::vector<ParameterDescription>& parameters) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) throw HostError("--set needs NAME_OR_ID=VALUE, not '" + text + "'");
  const std::string key = trim_blanks(text.substr(0, equals));
  const std::string value_text = trim_blanks(text.substr(equals + 1));
  const ParameterDescription& parameter = find_parameter(key, parameters);

  const auto& strings = parameter.value_strings;
  // The strings stand for whole steps up from the minimum: with a minimum of 0, the third string
  // gives 2.
  if (auto named = std::find(strings.begin(), strings.end(), value_text); named != strings.end())
    return {parameter.id, parameter.min + static_cast<float>(named - strings.begin())};

  const auto number = parse_decimal(value_text);
  if (!number) {
    if (!strings.empty())
      throw HostError("'" + value_text + "' is not a value of " + parameter.name + " (" + quoted_list(strings) + ")");
    throw HostError(parameter.name + " needs a number, not '" + value_text + "'");
  }
  // A double beyond the float range has no float to become; it is out of every range.
  const bool fits = std::fabs(*number) <= std::numeric_limits<float>::max();
  // The 0 is only a placeholder: when the number does not fit, the next test throws.
  const auto value = fits ? static_cast<float>(*number) : 0.0f;
  if (!fits || !(value >= parameter.min && value <= parameter.max)) {
    std::ostringstream range;
    range << parameter.name << " takes " << parameter.min << " to " << parameter.max << ", not " << value_text;
    throw HostError(range.str());
  }
  // A number can be in range and still name no step, such as 1.5 in 0 to 3.
  if (parameter.unit == kAudioUnitParameterUnit_Indexed && value != std::floor(value))
    throw HostError(parameter.name + " takes whole numbers, not " + value_text);
  return {parameter.id, value};
}

}  // namespace kvhost
