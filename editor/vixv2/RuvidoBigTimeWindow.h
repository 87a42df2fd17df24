#pragma once
// The visualiser's window: borderless and shadowless over the whole screen,
// above the status windows. Any key closes it; mouse clicks and drags do
// nothing, so a stray click cannot reach the windows beneath.
#include "widget_kit_namespace.h"

#include <AppKit/NSWindow.h>

namespace KV_WIDGET_NAMESPACE {

class RuvidoBigTimeWindow : public NSWindow {
 public:
  // Whatever style is asked for, the window is borderless, buffered and not deferred.
  RuvidoBigTimeWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer);

  bool canBecomeKeyWindow() const override { return true; }
  void keyDown(NSEvent* event) override;
  void mouseDown(NSEvent*) override {}
  void mouseDragged(NSEvent*) override {}
};

}  // namespace KV_WIDGET_NAMESPACE
