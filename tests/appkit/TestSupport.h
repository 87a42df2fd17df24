/*
 * Feeds synthetic mouse and key events straight into a window and records what reaches its views,
 * so a test can compare strings and rectangles right after the call. RecordingView keeps the
 * record, send and type build an event and pass it to the window, and near absorbs small colour
 * differences when drawn pixels are checked.
 */
#pragma once
// Helpers for the AppKit tests: views that record what they were sent, a
// window with events, and a scratch bundle folder.
#include <AppKit/AppKit.h>
#include <filesystem>
#include <string>
#include <vector>

struct RecordingView : NSView {
  using NSView::NSView;
  std::vector<std::string> log;
  std::vector<std::string> moves;
  std::vector<NSRect> drawn;
  std::shared_ptr<NSColor> fill;
  // False by default, so the view declines first-responder status until a test sets this.
  bool accepts = false;
  void mouseDown(NSEvent*) override { log.push_back("down"); }
  void mouseDragged(NSEvent* e) override { log.push_back("drag " + at(e)); }
  void mouseUp(NSEvent* e) override { log.push_back("up " + at(e)); }
  void rightMouseDown(NSEvent*) override { log.push_back("rdown"); }
  void rightMouseDragged(NSEvent*) override { log.push_back("rdrag"); }
  void rightMouseUp(NSEvent*) override { log.push_back("rup"); }
  void scrollWheel(NSEvent* e) override { log.push_back("scroll " + std::to_string(static_cast<int>(e->deltaY()))); }
  void mouseEntered(NSEvent* e) override { log.push_back("entered " + std::to_string(e->trackingNumber())); }
  void mouseExited(NSEvent* e) override { log.push_back("exited " + std::to_string(e->trackingNumber())); }
  void viewDidMoveToWindow() override { moves.push_back(window() ? "in window" : "out of window"); }
  bool acceptsFirstResponder() const override { return accepts; }
  // Records the dirty rectangle as passed in, but with a fill set it paints the whole of bounds.
  void drawRect(NSRect dirty) override {
    drawn.push_back(dirty);
    if (fill) {
      fill->setFill();
      NSRectFill(bounds());
    }
  }
  // Converts from window coordinates (the nullptr view) to the view's own and truncates towards
  // zero, so 10.9 is logged as 10.
  std::string at(NSEvent* e) const {
    NSPoint p = convertPoint(e->locationInWindow(), nullptr);
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
};

inline std::shared_ptr<NSWindow> makeWindow(double w = 200, double h = 100) {
  return std::make_shared<NSWindow>(NSMakeRect(0, 0, w, h), NSTitledWindowMask, NSBackingStoreBuffered, false);
}

inline void send(NSWindow& window, NSEventType type, NSPoint location, NSInteger clicks = 1, NSUInteger flags = 0) {
  auto event = NSEvent::mouseEvent(type, location, flags, clicks, &window);
  window.sendEvent(event.get());
}

// The whole string travels in one key-down event, with no key-up after it.
inline void type(NSWindow& window, const std::string& characters) {
  auto event = NSEvent::keyEvent(NSKeyDown, characters, 0, &window);
  window.sendEvent(event.get());
}

// A fresh folder under the system's temporary directory, removed at the end.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    // mkdtemp writes the unique name over the X's in place, so it needs a mutable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-appkit-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// The tolerance is inclusive and per channel: with 2, a red of 253 passes for 255 and 252 does
// not.
inline bool near(const NSBitmapImageRep::Pixel& p, int r, int g, int b, int a, int tolerance = 2) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
         std::abs(p.a - a) <= tolerance;
}
