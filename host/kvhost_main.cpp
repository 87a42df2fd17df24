// kvhost: the suite's command-line host (see 'kvhost help').
#include "commands.h"
#include "host_error.h"

#include <iostream>

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  return kvhost::run_reporting_errors(
      "kvhost", [&] { return kvhost::run_kvhost(words, kvhost::ComponentLocator::standard(), std::cout); });
}
