#pragma once
// Text fields with single-line editing: a click (or becoming first responder
// by the key-view loop) starts editing with the whole text selected, typing
// replaces the selection or appends, Delete removes, Escape cancels. Return or
// leaving the field ends editing and sends the action, provided the formatter
// accepts the text (text left as it was is not checked again); refused text
// keeps the field editing and sends nothing.
#include <AppKit/NSControl.h>

class NSColor;

class NSTextField : public NSControl {
 public:
  explicit NSTextField(NSRect frame = NSZeroRect);

  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);
  std::shared_ptr<NSColor> textColor() const { return textColor_; }
  void setTextColor(std::shared_ptr<NSColor> color);
  std::shared_ptr<NSColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::shared_ptr<NSColor> color);

  bool isEditing() const { return editing_; }
  // The text being typed (the shown value when not editing).
  std::string editedText() const;
  // Ends editing as Return does; false when the text was refused.
  bool commitEditing();
  void abortEditing();

  void setObjectValue(std::shared_ptr<NSObject> value) override;
  void setEnabled(bool enabled) override;

  bool acceptsFirstResponder() const override { return isEnabled() && editable_; }
  bool canBecomeKeyView() const override { return NSView::canBecomeKeyView(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void mouseDown(NSEvent* event) override;
  void keyDown(NSEvent* event) override;
  void drawRect(NSRect dirtyRect) override;

 private:
  void beginEditing();
  bool endEditing();

  bool editable_ = true;
  bool bordered_ = true;
  bool drawsBackground_ = true;
  std::shared_ptr<NSColor> textColor_;
  std::shared_ptr<NSColor> backgroundColor_;
  bool editing_ = false;
  bool allSelected_ = false;
  std::string text_;
};
