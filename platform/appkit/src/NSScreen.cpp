// The screen: the display's when one is open, a full-HD one otherwise.
#include <AppKit/NSScreen.h>

#include "WindowBackend.h"

std::shared_ptr<NSScreen> NSScreen::mainScreen() {
  if (auto* connection = kv::DisplayConnection::current()) return std::make_shared<NSScreen>(connection->screenFrame());
  return std::make_shared<NSScreen>(NSMakeRect(0, 0, 1920, 1080));
}
