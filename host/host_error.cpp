/*
 * Gives the command-line programs one place where exceptions become a message and an exit status.
 */
#include "host_error.h"

#include <cstdio>
#include <exception>
#include <new>

namespace kvhost {

int run_reporting_errors(const char* program, const std::function<int()>& body) {
  // The handlers run from specific to general; std::exception first would also catch the other
  // two.
  try {
    return body();
  } catch (const HostError& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: internal error: %s\n", program, error.what());
  }
  return 1;
}

}  // namespace kvhost
