#pragma once

#include "command_line.h"
#include "component_locator.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kvhost {

// The names of kvhost's commands (not "help"), and the words after one of them parsed against its
// options and positionals: a HostError for words it does not take and for an unknown command.
std::vector<std::string> command_names();
CommandLine parse_command(const std::string& command, const std::vector<std::string>& words);

// The whole command line after the program name: parses the words after the command's name and
// runs the command, or prints the usage. Returns the exit status; throws HostError for bad input.
int run_kvhost(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);

}  // namespace kvhost
