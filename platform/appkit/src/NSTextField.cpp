#include <AppKit/NSTextField.h>
#include <AppKit/NSWindow.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>

#include "ControlDrawing.h"
#include "UTF8Text.h"

#include <algorithm>

NSTextField::NSTextField(NSRect frame)
    : NSControl(frame), textColor_(NSColor::controlTextColor()), backgroundColor_(NSColor::textBackgroundColor()) {}

void NSTextField::setEditable(bool editable) {
  editable_ = editable;
  // Typed text is dropped here, not stored.
  if (!editable) abortEditing();
}

void NSTextField::setBordered(bool bordered) {
  bordered_ = bordered;
  setNeedsDisplay(true);
}

void NSTextField::setDrawsBackground(bool draws) {
  drawsBackground_ = draws;
  setNeedsDisplay(true);
}

void NSTextField::setTextColor(std::shared_ptr<NSColor> color) {
  // Null keeps the present colour.
  if (color) textColor_ = std::move(color);
  setNeedsDisplay(true);
}

void NSTextField::setBackgroundColor(std::shared_ptr<NSColor> color) {
  if (color) backgroundColor_ = std::move(color);
  setNeedsDisplay(true);
}

void NSTextField::setEnabled(bool enabled) {
  if (!enabled) abortEditing();
  NSControl::setEnabled(enabled);
}

std::string NSTextField::editedText() const { return editing_ ? text_ : stringValue(); }

void NSTextField::setObjectValue(std::shared_ptr<NSObject> value) {
  // A value set from code replaces what was being typed.
  NSControl::setObjectValue(std::move(value));
  if (editing_) {
    text_ = stringValue();
    // The next typed character then replaces the new value instead of adding to it.
    allSelected_ = true;
  }
}

void NSTextField::beginEditing() {
  // Callers may call this freely: during editing it returns before text_ could be overwritten.
  if (editing_ || !editable_ || !isEnabled()) return;
  editing_ = true;
  allSelected_ = true;
  text_ = stringValue();
  setNeedsDisplay(true);
}

bool NSTextField::endEditing() {
  if (!editing_) return true;
  // Text left as it was keeps the value it shows, also one that its
  // formatter would not read (such as "Off" set from code): only typed text
  // is checked.
  if (text_ != stringValue()) {
    std::shared_ptr<NSObject> value;
    if (formatter()) {
      if (!formatter()->getObjectValue(&value, text_, nullptr)) return false;
    } else {
      value = std::make_shared<NSString>(text_);
    }
    NSControl::setObjectValue(std::move(value));
  }
  // Redrawn without the selection or the caret.
  editing_ = false;
  setNeedsDisplay(true);
  sendAction();
  return true;
}

bool NSTextField::commitEditing() { return endEditing(); }

// The object value was never changed by typing, so the field shows the old value again.
void NSTextField::abortEditing() {
  if (!editing_) return;
  editing_ = false;
  text_.clear();
  setNeedsDisplay(true);
}

// Focus is accepted even when the field is not editable; beginEditing then does nothing.
bool NSTextField::becomeFirstResponder() {
  beginEditing();
  return true;
}

bool NSTextField::resignFirstResponder() { return endEditing(); }

void NSTextField::mouseDown(NSEvent*) {
  if (!editable_ || !isEnabled()) return;
  // The field edits only while it is the first responder; another field
  // holding refused text keeps that role.
  if (window() && window()->firstResponder() != this && !window()->makeFirstResponder(this)) return;
  // Taking focus has already begun editing; this call serves a field that still has the focus
  // after Return or Escape ended it.
  beginEditing();
}

void NSTextField::keyDown(NSEvent* event) {
  const std::string& chars = event->characters();
  if (!editable_ || !isEnabled() || chars.empty()) {
    NSControl::keyDown(event);
    return;
  }
  char c = chars[0];
  if (c == NSTabCharacter || c == NSBackTabCharacter) {
    // Leaving by the key-view loop ends editing (refused text keeps the focus).
    NSControl::keyDown(event);
    return;
  }
  if (c == NSCarriageReturnCharacter || c == '\n') {
    endEditing();
    return;
  }
  if (c == NSEscapeCharacter) {
    abortEditing();
    return;
  }
  beginEditing();
  if (c == NSDeleteCharacter || c == '\b') {
    if (allSelected_)
      text_.clear();
    else if (!text_.empty()) {
      // Remove one whole UTF-8 character.
      size_t end = text_.size() - 1;
      while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xc0) == 0x80) --end;
      text_.erase(end);
    }
    allSelected_ = false;
  } else if (static_cast<unsigned char>(c) >= 0x20) {
    if (allSelected_) text_.clear();
    allSelected_ = false;
    text_ += kv::validUTF8(chars);
  }
  setNeedsDisplay(true);
}

namespace {
// Where one line of text of the width given starts in the rectangle, as the
// string drawing places it for the alignment.
CGFloat textStart(NSRect rect, CGFloat width, NSTextAlignment alignment) {
  switch (alignment) {
    case NSCenterTextAlignment:
      return rect.origin.x + (rect.size.width - width) / 2;
    case NSRightTextAlignment:
      return NSMaxX(rect) - width;
    default:
      return rect.origin.x;
  }
}
}  // namespace

void NSTextField::drawRect(NSRect) {
  NSRect b = bounds();
  if (drawsBackground_) kv::fillRect(b, backgroundColor_);
  if (bordered_) kv::strokeRect(b, NSColor::grayColor(), 1);
  NSRect inner = NSInsetRect(b, 3, 1);
  std::string shown = editedText();
  // Only the selection and the caret need the text's extent.
  NSSize size = NSZeroSize;
  CGFloat start = 0;
  if (editing_) {
    NSDictionary attributes({{NSFontAttributeName, font()}});
    size = NSString(shown).sizeWithAttributes(&attributes);
    start = textStart(inner, size.width, alignment());
  }
  if (editing_ && allSelected_ && !shown.empty()) {
    CGFloat left = std::max(start, inner.origin.x), right = std::min(start + size.width, NSMaxX(inner));
    kv::fillRect(NSMakeRect(left, NSMidY(inner) - size.height / 2, right - left, size.height),
                 NSColor::selectedTextBackgroundColor());
  }
  auto color = isEnabled() ? textColor_ : NSColor::grayColor();
  kv::drawLabel(shown, inner, font(), color, alignment());
  if (editing_ && !allSelected_) {
    // The caret after the last character, where the alignment put the text.
    CGFloat x = std::clamp(start + size.width, inner.origin.x, NSMaxX(inner) - 1);
    kv::fillRect(NSMakeRect(x, inner.origin.y + 2, 1, inner.size.height - 4), textColor_);
  }
}
