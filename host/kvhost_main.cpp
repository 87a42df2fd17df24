// kvhost: the suite's command-line host (see 'kvhost help').
#include "commands.h"
#include "host_error.h"

#include <iostream>

// Read by the leak checker of a sanitizer build (and by nothing in any other build). cairo 1.16
// loses one 32-byte record of a shared-memory image per X display it drew a window to: closing the
// display frees the queue of pending images but not their records, and no call frees them
// earlier (releasing cairo's and fontconfig's static data leaves it, as the record is no longer
// reachable). cairo's own frames carry no names, so its library names the allocation.
// The count of suppressed bytes is not printed: stderr keeps to kvhost's own lines.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcairo.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  return kvhost::run_reporting_errors(
      "kvhost", [&] { return kvhost::run_kvhost(words, kvhost::ComponentLocator::standard(), std::cout); });
}
