// The one connection to an on-screen system, when the application opened one.
#include "WindowBackend.h"

namespace kv {
namespace {
std::unique_ptr<DisplayConnection>& connectionSlot() {
  static std::unique_ptr<DisplayConnection> connection;
  return connection;
}
}  // namespace

DisplayConnection* DisplayConnection::current() { return connectionSlot().get(); }
void DisplayConnection::setCurrent(std::unique_ptr<DisplayConnection> connection) {
  connectionSlot() = std::move(connection);
}
}  // namespace kv
