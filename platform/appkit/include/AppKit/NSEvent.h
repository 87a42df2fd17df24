/*
 * Carries one input event to the responder methods that handle it, such as a button's mouseDown or
 * keyDown. The values travel in a plain Fields struct that the constructor moves in and the
 * getters read back; with no setters, an event stays as it was made. One struct serves every kind
 * of event, so look at type() before relying on members that suit only some kinds, such as
 * characters or trackingNumber.
 */
#pragma once
// Input events: mouse buttons, drags, moves, scrolling, tracking-rectangle
// crossings and keys.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

class NSWindow;

enum NSEventType {
  NSLeftMouseDown = 1,
  NSLeftMouseUp = 2,
  NSRightMouseDown = 3,
  NSRightMouseUp = 4,
  NSMouseMoved = 5,
  NSLeftMouseDragged = 6,
  NSRightMouseDragged = 7,
  NSMouseEntered = 8,
  NSMouseExited = 9,
  NSKeyDown = 10,
  NSKeyUp = 11,
  NSScrollWheel = 22,
};

// Each modifier has its own bit, so flags combine with | and are tested with &, not ==. Shift with
// Command gives 0x20000 | 0x100000 = 0x120000.
enum : NSUInteger {
  NSAlphaShiftKeyMask = 1u << 16,
  NSShiftKeyMask = 1u << 17,
  NSControlKeyMask = 1u << 18,
  NSAlternateKeyMask = 1u << 19,
  NSCommandKeyMask = 1u << 20,
};

// Characters of the special keys, as the key events carry them.
constexpr char NSCarriageReturnCharacter = '\r';
constexpr char NSTabCharacter = '\t';
constexpr char NSBackTabCharacter = 0x19;
constexpr char NSDeleteCharacter = 0x7f;
constexpr char NSEscapeCharacter = 0x1b;

using NSTrackingRectTag = NSInteger;

class NSEvent : public NSObject {
 public:
  struct Fields {
    NSEventType type = NSMouseMoved;
    NSPoint location;  // in the window's base coordinates
    NSUInteger modifierFlags = 0;
    NSInteger clickCount = 0;
    // Drags count y downwards although views count it upwards: dragging up by 5 gives a deltaY of
    // -5.
    CGFloat deltaX = 0, deltaY = 0;  // drag distance since the last event (y down), or scroll amount
    std::string characters;          // key events
    unsigned short keyCode = 0;
    NSTrackingRectTag trackingNumber = 0;
    // A bare pointer the event never frees; its supplier must keep it valid while handlers may
    // read it.
    void* userData = nullptr;
    double timestamp = 0;
  };

  NSEvent(Fields fields, NSWindow* window) : f_(std::move(fields)), window_(window) {}

  static std::shared_ptr<NSEvent> mouseEvent(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                             NSInteger clickCount, NSWindow* window, CGFloat deltaX = 0,
                                             CGFloat deltaY = 0);
  static std::shared_ptr<NSEvent> scrollEvent(NSPoint location, CGFloat deltaX, CGFloat deltaY,
                                              NSUInteger modifierFlags, NSWindow* window);
  static std::shared_ptr<NSEvent> keyEvent(NSEventType type, const std::string& characters, NSUInteger modifierFlags,
                                           NSWindow* window);

  NSEventType type() const { return f_.type; }
  NSPoint locationInWindow() const { return f_.location; }
  NSUInteger modifierFlags() const { return f_.modifierFlags; }
  NSInteger clickCount() const { return f_.clickCount; }
  CGFloat deltaX() const { return f_.deltaX; }
  CGFloat deltaY() const { return f_.deltaY; }
  const std::string& characters() const { return f_.characters; }
  unsigned short keyCode() const { return f_.keyCode; }
  NSTrackingRectTag trackingNumber() const { return f_.trackingNumber; }
  void* userData() const { return f_.userData; }
  double timestamp() const { return f_.timestamp; }
  NSWindow* window() const { return window_; }
  // To derive a changed event, copy these, edit the copy and construct a new NSEvent from it.
  const Fields& fields() const { return f_; }

 private:
  Fields f_;
  // Not retained, so the window must outlive any use of this pointer.
  NSWindow* window_;
};
