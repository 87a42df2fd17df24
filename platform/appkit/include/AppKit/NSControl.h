#pragma once
// Controls: a value (number or text), an optional formatter, the enabled
// state, and target/action. The target is retained. Setting a value from code
// never sends the action; only the user's input does.
#include <AppKit/NSFormatter.h>
#include <AppKit/NSParagraphStyle.h>
#include <AppKit/NSView.h>

class NSFont;

class NSControl : public NSView {
 public:
  explicit NSControl(NSRect frame = NSZeroRect);

  NSObject* target() const { return target_.get(); }
  // The target must live in a shared_ptr; one that does not is refused (nil).
  void setTarget(NSObject* target) { target_ = NSRetain(target); }
  const SEL& action() const { return action_; }
  void setAction(SEL action) { action_ = std::move(action); }
  // Performs the action on the target with this control as sender.
  bool sendAction();

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);

  NSFormatter* formatter() const { return formatter_.get(); }
  void setFormatter(std::shared_ptr<NSFormatter> formatter);

  NSObject* objectValue() const { return value_.get(); }
  virtual void setObjectValue(std::shared_ptr<NSObject> value);
  virtual std::string stringValue() const;
  virtual double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  int intValue() const;
  virtual void setStringValue(const std::string& text);
  void setFloatValue(float v);
  void setDoubleValue(double v);
  void setIntValue(int v);

  std::shared_ptr<NSFont> font() const { return font_; }
  void setFont(std::shared_ptr<NSFont> font);
  NSTextAlignment alignment() const { return alignment_; }
  void setAlignment(NSTextAlignment alignment);

  bool acceptsFirstResponder() const override { return enabled_; }
  // Without full keyboard access Tab passes buttons, menus and matrices by:
  // of the controls only text fields take part in the key-view loop.
  bool canBecomeKeyView() const override { return false; }

 protected:
  std::shared_ptr<NSObject> value_;

 private:
  std::shared_ptr<NSObject> target_;
  SEL action_;
  bool enabled_ = true;
  std::shared_ptr<NSFormatter> formatter_;
  std::shared_ptr<NSFont> font_;
  NSTextAlignment alignment_ = NSNaturalTextAlignment;
};
