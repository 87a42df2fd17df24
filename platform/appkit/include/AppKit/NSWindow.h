#pragma once
// Windows: a content view, a backing image the view tree paints into, event
// dispatch with mouse capture, tracking rectangles, the first responder and
// the key-view loop. Headless unless the application opened a display.
#include <AppKit/NSResponder.h>
#include <Foundation/NSGeometry.h>
#include <Foundation/NSNotification.h>
#include <memory>
#include <string>
#include <vector>

class NSColor;
class NSView;
class NSBitmapImageRep;
class NSGraphicsContext;
namespace kv {
class WindowBackend;
}

enum : NSUInteger {
  NSBorderlessWindowMask = 0,
  NSTitledWindowMask = 1 << 0,
  NSClosableWindowMask = 1 << 1,
  NSMiniaturizableWindowMask = 1 << 2,
  NSResizableWindowMask = 1 << 3,
};

enum NSBackingStoreType { NSBackingStoreRetained = 0, NSBackingStoreNonretained = 1, NSBackingStoreBuffered = 2 };

using NSWindowLevel = NSInteger;
constexpr NSWindowLevel NSNormalWindowLevel = 0;
constexpr NSWindowLevel NSFloatingWindowLevel = 3;
constexpr NSWindowLevel NSStatusWindowLevel = 25;
constexpr NSWindowLevel NSPopUpMenuWindowLevel = 101;

inline constexpr const char* NSWindowWillCloseNotification = "NSWindowWillCloseNotification";

// What a window's delegate may answer; every method is optional.
class NSWindowDelegate {
 public:
  virtual ~NSWindowDelegate() = default;
  virtual void windowWillClose(NSNotification*) {}
};

class NSWindow : public NSResponder {
 public:
  NSWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer);
  ~NSWindow() override;

  std::shared_ptr<NSView> contentView() const { return contentView_; }
  void setContentView(std::shared_ptr<NSView> view);

  NSRect frame() const { return frame_; }
  void setFrame(NSRect frame, bool display);
  NSUInteger styleMask() const { return styleMask_; }
  void setStyleMask(NSUInteger mask) { styleMask_ = mask; }
  NSBackingStoreType backingType() const { return backing_; }
  NSWindowLevel level() const { return level_; }
  void setLevel(NSWindowLevel level) { level_ = level; }
  std::shared_ptr<NSColor> backgroundColor() const { return background_; }
  void setBackgroundColor(std::shared_ptr<NSColor> color);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool shadow) { hasShadow_ = shadow; }
  CGFloat alphaValue() const { return alpha_; }
  void setAlphaValue(CGFloat alpha) { alpha_ = alpha; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);

  // The delegate is not retained.
  NSObject* delegate() const { return delegate_.lock().get(); }
  void setDelegate(NSObject* delegate);

  virtual bool canBecomeKeyWindow() const { return true; }
  bool isKeyWindow() const { return isKey_; }
  bool isVisible() const { return visible_; }
  void makeKeyAndOrderFront(NSObject* sender);
  void orderFront(NSObject* sender);
  void orderOut(NSObject* sender);
  // Ends the editing of the first responder (a field sends its action), tells
  // the delegate windowWillClose:, then orders the window out.
  void close();

  NSResponder* firstResponder() const;
  // Asks the current first responder to resign and the new one to become;
  // null makes the window itself the first responder.
  bool makeFirstResponder(NSResponder* responder);
  NSView* initialFirstResponder() const;
  void setInitialFirstResponder(NSView* view);
  void setAutorecalculatesKeyViewLoop(bool on) { autorecalculatesKeyViewLoop_ = on; }
  bool autorecalculatesKeyViewLoop() const { return autorecalculatesKeyViewLoop_; }
  void selectNextKeyView(NSObject* sender);
  void selectPreviousKeyView(NSObject* sender);
  // The key-view loop the window makes where its views set none: the view
  // after (forward) or before `from` among those that can become key, in
  // reading order (rows from the top down, each from the left; a view whose
  // middle lies within a row's height reads in that row), starting again
  // past the end; from null, the first (or last).
  NSView* keyViewInReadingOrder(const NSView* from, bool forward) const;
  void setAcceptsMouseMovedEvents(bool accepts) { acceptsMouseMoved_ = accepts; }
  bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }

  // Dispatch: a mouse-down goes to the topmost view under it, and the drags
  // and the mouse-up that follow go to that same view wherever they happen;
  // scrolling goes to the view under the pointer; keys to the first responder.
  virtual void sendEvent(NSEvent* event);
  NSPoint mouseLocationOutsideOfEventStream() const { return lastMouse_; }

  NSTrackingRectTag addTrackingRect(NSRect rectInWindow, NSResponder* owner, void* userData, bool assumeInside);
  void removeTrackingRect(NSTrackingRectTag tag);

  // Paints every dirty view; a shown window then presents what changed.
  void displayIfNeeded();
  void display();
  // The window's pixels (premultiplied ARGB, row 0 at the top); an opaque
  // window's are opaque, as the screen shows them.
  std::shared_ptr<NSBitmapImageRep> backingImage() const;

  // Every window that is on screen.
  static std::vector<NSWindow*> visibleWindows();

  // Internal: a view of this window's tree needs display.
  void viewNeedsDisplay() { needsDisplay_ = true; }
  void viewWillLeave(NSView* view);
  kv::WindowBackend* backend() const { return backend_.get(); }

  void keyDown(NSEvent* event) override;

 private:
  struct TrackingRect {
    NSTrackingRectTag tag;
    NSRect rect;
    std::weak_ptr<NSObject> owner;
    void* userData;
    bool inside;
  };
  void updateTracking(NSEvent* event);
  void selectKeyView(bool forward);
  void ensureBacking();
  NSView* hitView(NSPoint location) const;

  NSRect frame_;
  NSUInteger styleMask_;
  NSBackingStoreType backing_;
  NSWindowLevel level_ = NSNormalWindowLevel;
  std::shared_ptr<NSColor> background_;
  bool opaque_ = true;
  bool hasShadow_ = true;
  CGFloat alpha_ = 1.0;
  std::string title_;
  std::weak_ptr<NSObject> delegate_;
  std::shared_ptr<NSView> contentView_;
  std::weak_ptr<NSObject> firstResponder_;
  std::weak_ptr<NSObject> initialFirstResponder_;
  std::weak_ptr<NSObject> leftCapture_;
  std::weak_ptr<NSObject> rightCapture_;
  std::vector<TrackingRect> tracking_;
  NSTrackingRectTag nextTag_ = 1;
  bool autorecalculatesKeyViewLoop_ = false;
  bool acceptsMouseMoved_ = false;
  bool visible_ = false;
  bool isKey_ = false;
  bool needsDisplay_ = true;
  NSPoint lastMouse_;
  std::shared_ptr<NSBitmapImageRep> backingImage_;
  std::unique_ptr<kv::WindowBackend> backend_;
};
