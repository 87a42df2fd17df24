#pragma once
// Locale-independent number parsing shared by strings, controls and formatters.
#include <optional>
#include <string>

namespace kv {

// The whole text (blanks around it allowed) as a plain decimal number:
// optional sign, digits, optional fraction. No exponent, hex, "nan" or "inf".
std::optional<double> parseDecimal(const std::string& text);

// The decimal number at the start of the text after blanks (an exponent is
// accepted); 0 when there is none. Never "nan", "inf" or hex.
double leadingNumber(const std::string& text);

// Shortest "%.*g" form with the given significant digits.
std::string formatNumber(double value, int significantDigits);

// "%.*f" with the given fraction digits.
std::string formatFixed(double value, int fractionDigits);

// The value truncated towards zero and held to the range of int; 0 for NaN.
int saturatingInt(double value);

}  // namespace kv
