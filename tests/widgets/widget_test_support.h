/*
 * Puts widgets into a real window and drives them with synthetic events, which go through the
 * window's own dispatch. A test fixture inherits the window and host, adds its views, sets the
 * host's methods as their callbacks, and then reads what the host recorded.
 */
#pragma once
// A window to put one widget in, events sent to it, and a host that records
// the callbacks it gets.
#include <AppKit/AppKit.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kv_widgets_test {

// The two lists grow together, one entry in each per callback. The sender pointers are not owned,
// so compare them while the views are alive.
struct RecordingHost : NSObject {
  std::vector<NSObject*> senders;
  std::vector<std::string> calls;
  void changed(NSObject* sender) {
    senders.push_back(sender);
    calls.push_back("changed");
  }
  void synced(NSObject* sender) {
    senders.push_back(sender);
    calls.push_back("synced");
  }
};

// As a base class it is built before the fixture's own members, so their initializers may call
// add.
struct WidgetWindow {
  std::shared_ptr<NSWindow> window =
      std::make_shared<NSWindow>(NSMakeRect(0, 0, 600, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();

  template <class View>
  std::shared_ptr<View> add(NSRect frame) {
    auto view = std::make_shared<View>(frame);
    window->contentView()->addSubview(view);
    return view;
  }
  void send(NSEventType type, NSPoint location, NSInteger clicks = 1, NSUInteger flags = 0, double dx = 0,
            double dy = 0) {
    auto event = NSEvent::mouseEvent(type, location, flags, clicks, window.get(), dx, dy);
    window->sendEvent(event.get());
  }
  void scroll(NSPoint location, double dy) {
    auto event = NSEvent::scrollEvent(location, 0, dy, 0, window.get());
    window->sendEvent(event.get());
  }
};

}  // namespace kv_widgets_test
