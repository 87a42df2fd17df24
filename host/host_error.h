#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace kvhost {

// A failure the user caused or can fix (bad option, missing file, unknown effect or parameter).
// The message is one line, printed as is after the program name.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// Runs a program's body and turns any failure into one line on stderr ("PROGRAM: message") and
// exit status 1; the body's own status is returned otherwise.
int run_reporting_errors(const char* program, const std::function<int()>& body);

}  // namespace kvhost
