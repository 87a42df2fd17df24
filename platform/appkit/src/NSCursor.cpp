// The mouse cursor, shown or hidden in every window on screen.
#include <AppKit/NSCursor.h>
#include <AppKit/NSWindow.h>

#include "WindowBackend.h"

namespace {
int hideCount = 0;

void applyCursor() {
  for (NSWindow* w : NSWindow::visibleWindows())
    if (auto* backend = w->backend()) backend->setCursorHidden(hideCount > 0);
}
}  // namespace

void NSCursor::hide() {
  ++hideCount;
  applyCursor();
}

void NSCursor::unhide() {
  if (hideCount > 0) --hideCount;
  applyCursor();
}

bool NSCursor::isHidden() { return hideCount > 0; }
