#include "RuvidoBigTimeController.h"

#include "RuvidoBigTimeWindow.h"

#include <AppKit/NSColor.h>
#include <AppKit/NSCursor.h>
#include <AppKit/NSScreen.h>
#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/NSLog.h>

namespace KV_WIDGET_NAMESPACE {

RuvidoBigTimeController::RuvidoBigTimeController() : NSWindowController("RuvidoFullScreen") {}

// The new value is retained before the old one goes, so setting the object
// already held keeps it alive.
void RuvidoBigTimeController::set_path_to_composition(NSString* path) { path_to_composition = NSRetain(path); }

void RuvidoBigTimeController::set_composition_parameters(NSDictionary* parameters) {
  composition_parameters = NSRetain(parameters);
}

// A window that does not load has nothing to close, so the display is not
// captured for it.
void RuvidoBigTimeController::showWindow(NSObject* sender) {
  NSWindow* shield = window();
  if (!shield) return;
  if (CGDisplayCapture(CGMainDisplayID()) != kCGErrorSuccess) {
    NSLog("Error: Couldn't capture the main display!");
    return;
  }
  shield->setLevel(CGShieldingWindowLevel());
  shield->setBackgroundColor(NSColor::blackColor());
  shield->setFrame(NSScreen::mainScreen()->frame(), false);
  run_composition(YES);
  NSCursor::hide();
  NSWindowController::showWindow(sender);
}

void RuvidoBigTimeController::windowWillClose(NSNotification*) {
  NSCursor::unhide();
  if (NSWindow* shield = window()) shield->orderOut(nullptr);
  run_composition(NO);
  if (CGDisplayRelease(CGMainDisplayID()) != kCGErrorSuccess) NSLog("Error: Couldn't release the display(s)!");
}

void RuvidoBigTimeController::run_composition(bool run) {
  if (!ruvido_view || !path_to_composition ||
      !ruvido_view->loadCompositionFromFile(path_to_composition->UTF8String())) {
    NSLog("Error: Composition loading failed");
    is_trippable = NO;
    return;
  }
  is_trippable = YES;
  if (!run) {
    ruvido_view->stopRendering();
    return;
  }
  if (composition_parameters)
    for (const auto& [key, value] : composition_parameters->entries()) ruvido_view->setValueForInputKey(value, key);
  ruvido_view->startRendering();
}

void RuvidoBigTimeController::register_class(NSClassRegistry& registry) {
  using C = RuvidoBigTimeController;
  registry.add<C>("RuvidoBigTimeController", "NSWindowController").outlet("ruvido_view", &C::ruvido_view);
  registry.add<RuvidoBigTimeWindow>("RuvidoBigTimeWindow", "NSWindow");
  // The composition view is no standard class of interface files.
  registry.add<QCView>("QCView", "NSView");
}

}  // namespace KV_WIDGET_NAMESPACE
