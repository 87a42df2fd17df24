/*
 * Implements push buttons, switches and radio buttons as one control. A mouse release over the
 * button and the space key both end in performClick(), which updates the state as the button's
 * type demands and sends the action. While the mouse is held, highlighted_ follows whether the
 * pointer is inside; drawRect() paints from that flag and state_. The setters change a field and
 * ask for a redraw, so nothing is painted at the time of the change.
 */
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSButton.h>
#include <AppKit/NSImage.h>
#include <Foundation/NSString.h>

#include "ControlDrawing.h"

NSButton::NSButton(NSRect frame) : NSControl(frame) {}

void NSButton::setTitle(std::string title) {
  title_ = std::move(title);
  setNeedsDisplay(true);
}

void NSButton::setState(NSInteger state) {
  // Any integer is reduced to one of three states: -5 becomes mixed and 7 becomes on.
  state_ = state < 0 ? NSMixedState : (state > 0 ? NSOnState : NSOffState);
  setNeedsDisplay(true);
}

void NSButton::setImage(std::shared_ptr<NSImage> image) {
  image_ = std::move(image);
  setNeedsDisplay(true);
}

std::string NSButton::stringValue() const { return std::to_string(state_); }

void NSButton::setObjectValue(std::shared_ptr<NSObject> value) {
  // The value is compared as a double, so 0.4 turns the button on where a cast to an integer would
  // turn it off. Null or another kind of object leaves 0, which is off.
  double v = 0;
  if (auto* number = dynamic_cast<NSNumber*>(value.get()))
    v = number->doubleValue();
  else if (auto* text = dynamic_cast<NSString*>(value.get()))
    v = text->doubleValue();
  setState(v > 0 ? NSOnState : (v < 0 ? NSMixedState : NSOffState));
}

void NSButton::performClick(NSObject*) {
  if (!isEnabled()) return;
  // A click takes a mixed switch to on, and cannot turn a radio button off. The state changes
  // before the action is sent, so the receiver reads the new one.
  if (type_ == NSSwitchButton || type_ == NSPushOnPushOffButton || type_ == NSToggleButton)
    setState(state_ == NSOnState ? NSOffState : NSOnState);
  else if (type_ == NSRadioButton)
    setState(NSOnState);
  sendAction();
}

void NSButton::mouseDown(NSEvent*) {
  if (!isEnabled()) return;
  highlighted_ = true;
  setNeedsDisplay(true);
}

void NSButton::mouseDragged(NSEvent* event) {
  bool inside = NSPointInRect(convertPoint(event->locationInWindow(), nullptr), bounds());
  if (inside != highlighted_) {
    highlighted_ = inside;
    setNeedsDisplay(true);
  }
}

void NSButton::mouseUp(NSEvent* event) {
  // Remembered before it is cleared, so that the button is already back to normal when its action
  // runs.
  bool wasHighlighted = highlighted_;
  highlighted_ = false;
  setNeedsDisplay(true);
  // The click counts only when the button is released over it.
  if (wasHighlighted && NSPointInRect(convertPoint(event->locationInWindow(), nullptr), bounds())) performClick(this);
}

void NSButton::keyDown(NSEvent* event) {
  if (event->characters() == " ")
    performClick(this);
  else
    NSControl::keyDown(event);
}

void NSButton::drawRect(NSRect) {
  NSRect b = bounds();
  auto textColor = isEnabled() ? NSColor::controlTextColor() : NSColor::grayColor();
  if (type_ == NSSwitchButton || type_ == NSRadioButton) {
    // With bounds of 100 by 20 at the origin the box is 12 wide at (1, 4), and the label starts at
    // 17 and is 83 wide. Smaller bounds shrink the box.
    CGFloat side = std::min<CGFloat>(12, std::min(b.size.width, b.size.height));
    NSRect box = NSMakeRect(b.origin.x + 1, NSMidY(b) - side / 2, side, side);
    kv::fillRect(box, highlighted_ ? NSColor::lightGrayColor() : NSColor::controlColor());
    kv::strokeRect(box, NSColor::darkGrayColor(), 1);
    if (state_ != NSOffState) {
      // The mark changes the context's stroke colour, so the state is saved around it.
      NSGraphicsContext::saveGraphicsState();
      textColor->setStroke();
      auto mark = NSBezierPath::bezierPath();
      mark->setLineWidth(2);
      if (state_ == NSOnState) {
        mark->moveToPoint({box.origin.x + 2.5, NSMidY(box)});
        mark->lineToPoint({box.origin.x + side * 0.42, box.origin.y + 2.5});
        mark->lineToPoint({NSMaxX(box) - 2, NSMaxY(box) - 2});
      } else {
        mark->moveToPoint({box.origin.x + 3, NSMidY(box)});
        mark->lineToPoint({NSMaxX(box) - 3, NSMidY(box)});
      }
      mark->stroke();
      NSGraphicsContext::restoreGraphicsState();
    }
    NSRect label =
        NSMakeRect(NSMaxX(box) + 4, b.origin.y, std::max<CGFloat>(0, NSMaxX(b) - NSMaxX(box) - 4), b.size.height);
    kv::drawLabel(title_, label, font(), textColor, NSLeftTextAlignment);
    return;
  }
  // Types that stay down look pressed while on; the momentary types do so only while highlighted.
  bool pressed =
      highlighted_ || (state_ == NSOnState && type_ != NSMomentaryPushInButton && type_ != NSMomentaryLightButton);
  if (image_) {
    image_->drawInRect(b, NSZeroRect, NSCompositeSourceOver, 1.0);
  } else {
    kv::fillRect(b, pressed ? NSColor::lightGrayColor() : NSColor::controlColor());
    kv::strokeRect(b, NSColor::darkGrayColor(), 1);
  }
  kv::drawLabel(title_, b, font(), textColor, NSCenterTextAlignment);
}
