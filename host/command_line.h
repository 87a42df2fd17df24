#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvhost {

// The options one command accepts: each is a flag, takes one value, or takes a value and may repeat.
struct OptionSpec {
  enum class Kind { Flag, Value, Repeated };
  std::string name;  // as typed: "-o", "--preset"
  Kind kind;
};

// The words after a command name, split into positionals and the command's options ("--name VALUE"
// or "--name=VALUE"). Unknown options, missing values, a single-value option given twice and a
// wrong number of positionals are HostErrors naming the command.
class CommandLine {
 public:
  CommandLine(std::string command, const std::vector<std::string>& words, const std::vector<OptionSpec>& options,
              const std::vector<std::string>& positional_names);

  const std::string& positional(std::size_t index) const { return positionals_.at(index); }
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  std::optional<std::string> value(const std::string& name) const;
  std::string required(const std::string& name, const std::string& what) const;
  std::vector<std::string> values(const std::string& name) const;

 private:
  std::string command_;
  std::vector<std::string> positionals_;
  std::map<std::string, std::vector<std::string>> values_;
};

// The text without the blanks (spaces, tabs, line breaks) around it.
std::string trim_blanks(const std::string& text);

// A plain decimal number ("12", "-0.5", ".5", "1e-3"), blanks around it ignored; hexadecimal,
// "inf", "nan" and anything beyond the range of a double are none. A value too small for a
// double underflows to 0 (or a subnormal) and is taken.
std::optional<double> parse_decimal(const std::string& text);

// Numbers from option values, read as parse_decimal reads them; anything that is not wholly a
// number in range is a HostError that names the option.
unsigned parse_count(const std::string& text, const std::string& option, unsigned minimum, unsigned maximum);
double parse_positive(const std::string& text, const std::string& option);

}  // namespace kvhost
