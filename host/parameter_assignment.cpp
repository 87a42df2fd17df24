#include "parameter_assignment.h"

#include "host_error.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace kvhost {
namespace {

std::optional<double> parse_number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

const ParameterDescription& find_parameter(const std::string& key,
                                           const std::vector<ParameterDescription>& parameters) {
  auto by_name =
      std::find_if(parameters.begin(), parameters.end(), [&](const ParameterDescription& p) { return p.name == key; });
  if (by_name != parameters.end()) return *by_name;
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
  const std::string key = text.substr(0, equals);
  const std::string value_text = text.substr(equals + 1);
  const ParameterDescription& parameter = find_parameter(key, parameters);

  const auto& strings = parameter.value_strings;
  if (auto named = std::find(strings.begin(), strings.end(), value_text); named != strings.end())
    return {parameter.id, parameter.min + static_cast<float>(named - strings.begin())};

  const auto number = parse_number(value_text);
  if (!number) {
    if (!strings.empty())
      throw HostError("'" + value_text + "' is not a value of " + parameter.name + " (" + quoted_list(strings) + ")");
    throw HostError(parameter.name + " needs a number, not '" + value_text + "'");
  }
  const auto value = static_cast<float>(*number);
  if (!(value >= parameter.min && value <= parameter.max)) {
    std::ostringstream range;
    range << parameter.name << " takes " << parameter.min << " to " << parameter.max << ", not " << value_text;
    throw HostError(range.str());
  }
  if (parameter.unit == kAudioUnitParameterUnit_Indexed && value != std::floor(value))
    throw HostError(parameter.name + " takes whole numbers, not " + value_text);
  return {parameter.id, value};
}

}  // namespace kvhost
