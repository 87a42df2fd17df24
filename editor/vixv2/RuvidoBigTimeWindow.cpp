/*
 * Fixes the window's look at construction.
 */
#include "RuvidoBigTimeWindow.h"

namespace KV_WIDGET_NAMESPACE {

RuvidoBigTimeWindow::RuvidoBigTimeWindow(NSRect contentRect, NSUInteger, NSBackingStoreType, bool)
    : NSWindow(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false) {
  setLevel(NSStatusWindowLevel);
  setAlphaValue(1.0);
  // Non-opaque, so transparent pixels show what lies beneath.
  setOpaque(false);
  setHasShadow(false);
}

// Modifier keys pressed alone do not arrive here.
void RuvidoBigTimeWindow::keyDown(NSEvent*) { close(); }

}  // namespace KV_WIDGET_NAMESPACE
