/*
 * Sorts a command's words into positionals and options against the caller's table, and turns
 * option text into numbers. The constructor does all the checking in one pass from left to right
 * and throws a HostError at the first word that does not fit, so the accessors afterwards only
 * look things up. Numbers are read later, when a command asks for them: parse_positive goes
 * through parse_decimal, which lets strtod see only text that is_plain_decimal has accepted, while
 * parse_count checks its digits itself.
 */
#include "command_line.h"

#include "host_error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kvhost {

// The number of positionals is checked only after all words are read, so an option error is
// reported ahead of a missing or surplus positional.
CommandLine::CommandLine(std::string command, const std::vector<std::string>& words,
                         const std::vector<OptionSpec>& options, const std::vector<std::string>& positional_names)
    : command_(std::move(command)) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" counts as a positional. Any longer word with a leading dash is looked up as an
    // option, so "-5" can be an option's value but not a positional.
    if (word.size() < 2 || word[0] != '-') {
      positionals_.push_back(word);
      continue;
    }
    std::string name = word;
    std::optional<std::string> inline_value;
    // The split is at the first '=', so "--set=Gain=3" gives the name "--set" and the value
    // "Gain=3". A word with a single dash is not split: "-o=x" is looked up whole.
    if (auto equals = word.find('='); equals != std::string::npos && word.starts_with("--")) {
      name = word.substr(0, equals);
      inline_value = word.substr(equals + 1);
    }
    auto known =
        std::find_if(options.begin(), options.end(), [&](const OptionSpec& option) { return option.name == name; });
    if (known == options.end()) throw HostError(command_ + ": unknown option " + name);
    // This creates the entry. Each path below either adds a string to it or throws, so a finished
    // object holds no empty list, and value() relies on that when it calls back().
    auto& stored = values_[name];
    if (known->kind == OptionSpec::Kind::Flag) {
      if (inline_value) throw HostError(command_ + ": option " + name + " takes no value");
      stored.emplace_back();
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= words.size()) throw HostError(command_ + ": option " + name + " needs a value");
      // The next word is taken whatever it looks like, even with a leading dash, and the index
      // moves past it so that it is not read again.
      inline_value = words[++i];
    }
    if (known->kind == OptionSpec::Kind::Value && !stored.empty())
      throw HostError(command_ + ": option " + name + " given twice");
    stored.push_back(*inline_value);
  }
  if (positionals_.size() < positional_names.size())
    throw HostError(command_ + ": missing " + positional_names[positionals_.size()]);
  if (positionals_.size() > positional_names.size())
    throw HostError(command_ + ": unexpected argument " + positionals_[positional_names.size()]);
}

std::optional<std::string> CommandLine::value(const std::string& name) const {
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second.back();
}

std::string CommandLine::required(const std::string& name, const std::string& what) const {
  auto found = value(name);
  if (!found) throw HostError(command_ + ": missing " + name + " " + what);
  return *found;
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
  auto found = values_.find(name);
  return found == values_.end() ? std::vector<std::string>{} : found->second;
}

std::string trim_blanks(const std::string& text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  // The reverse search stops at the last non-blank, and base() points just past it. In all-blank
  // text, first is the end and last the beginning, so the comparison below yields an empty string.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

namespace {

// [+-]? (digits [. digits] | . digits) ([eE] [+-]? digits)?, checked in one pass: a backtracking
// matcher recurses once a character and runs out of stack on a long number.
bool is_plain_decimal(const std::string& text) {
  std::size_t at = 0;
  auto sign = [&] {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  };
  auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  sign();
  // Digits on both sides of the point are added up, so "5." and ".5" pass with one digit each,
  // while "." has none and fails.
  std::size_t mantissa_digits = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa_digits += digits();
  }
  if (mantissa_digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    sign();
    if (digits() == 0) return false;
  }
  return at == text.size();
}

}  // namespace

std::optional<double> parse_decimal(const std::string& text) {
  const std::string number = trim_blanks(text);
  if (!is_plain_decimal(number)) return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE must not
  // linger here.
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  // strtod flags underflow as a range error too; only overflow leaves no number.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

unsigned parse_count(const std::string& text, const std::string& option, unsigned minimum, unsigned maximum) {
  const std::string digits = trim_blanks(text);
  // Ten digits are enough for 4294967295, and the cap keeps strtoull from overflowing: 9999999999
  // still fits its type and is then refused by the maximum.
  const bool whole = !digits.empty() && digits.size() <= 10 &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  const unsigned long long value = whole ? std::strtoull(digits.c_str(), nullptr, 10) : 0;
  if (!whole || value < minimum || value > maximum)
    throw HostError(option + " needs a whole number from " + std::to_string(minimum) + " to " +
                    std::to_string(maximum) + ", not '" + text + "'");
  return static_cast<unsigned>(value);
}

double parse_positive(const std::string& text, const std::string& option) {
  const auto value = parse_decimal(text);
  // The test also refuses text that underflows: "1e-400" parses as 0.
  if (!value || *value <= 0.0) throw HostError(option + " needs a positive number, not '" + text + "'");
  return *value;
}

}  // namespace kvhost
