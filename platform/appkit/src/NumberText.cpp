/*
 * Turns text into doubles and doubles into text or ints. Both parsers skip leading blanks, let
 * scanDecimal measure the number and pass just that span to convert, so words such as "nan" do not
 * reach from_chars. parseDecimal also demands that the span fill the trimmed text.
 */
#include "NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace kv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at text[pos..], 0 when there is none.
size_t scanDecimal(const std::string& text, size_t pos, bool allowExponent) {
  size_t i = pos;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point is no number, while "5." and ".5" both pass.
  if (digits == 0) return 0;
  if (allowExponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++expDigits;
    // An e without digits after it stays outside the span: "2em" measures 1, "2e3" measures 3.
    if (expDigits > 0) i = j;
  }
  return i - pos;
}

// Needs a span from scanDecimal with a length above 0, as the first character is read unchecked.
double convert(const std::string& text, size_t pos, size_t length) {
  const char* first = text.data() + pos;
  const char* last = first + length;
  bool negative = false;
  // from_chars refuses a leading plus, so the sign is taken off here and applied at the end.
  if (*first == '+' || *first == '-') negative = *first++ == '-';
  double value = 0;
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond double's range: overflow to infinity, underflow to zero.
    bool tinyExponent = std::string_view(first, last).find("e-") != std::string_view::npos ||
                        std::string_view(first, last).find("E-") != std::string_view::npos;
    value = tinyExponent ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> parseDecimal(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  size_t length = scanDecimal(text, begin, false);
  // "12px" measures 2 of 4 characters and is refused; leadingNumber would answer 12.
  if (length == 0 || begin + length != end) return std::nullopt;
  return convert(text, begin, length);
}

double leadingNumber(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  size_t length = scanDecimal(text, begin, true);
  return length == 0 ? 0.0 : convert(text, begin, length);
}

std::string formatNumber(double value, int significantDigits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", significantDigits, value);
  return buffer;
}

std::string formatFixed(double value, int fractionDigits) {
  char buffer[400];  // the longest double in %f is 309 digits plus the fraction
  std::snprintf(buffer, sizeof buffer, "%.*f", fractionDigits, value);
  return buffer;
}

int saturatingInt(double value) {
  // Only NaN differs from itself; it would pass through the clamp, and casting it to int is
  // undefined.
  if (value != value) return 0;
  // Clamping comes before the cast to keep it defined: 3e9 gives 2147483647, -2.7 gives -2.
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace kv
