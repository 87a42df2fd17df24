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

// kvhost's commands, one function each; `words` are the arguments after the command name. Each
// returns the exit status and throws HostError for bad input.
int list_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);
int info_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);
int render_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);
int preset_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);
int snapshot_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);
int edit_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);
int validate_command(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);

// The whole command line after the program name: dispatches to a command or prints the usage.
int run_kvhost(const std::vector<std::string>& words, const ComponentLocator& locator, std::ostream& out);

}  // namespace kvhost
