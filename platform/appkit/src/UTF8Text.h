#pragma once
// Checks and repairs of UTF-8 text that comes from outside.
#include <string>

namespace kv {
// True when the text is well-formed UTF-8 without NUL characters.
bool isValidUTF8(const std::string& text);
// Replaces bytes that are not UTF-8 by '?', so that text from outside always draws.
std::string validUTF8(const std::string& text);
}  // namespace kv
