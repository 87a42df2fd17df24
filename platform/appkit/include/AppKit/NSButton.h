#pragma once
// Buttons: push buttons and check boxes (switch buttons). A click toggles a
// check box and sends the action; setState: from code sends nothing.
#include <AppKit/NSControl.h>

class NSImage;

enum NSButtonType {
  NSMomentaryLightButton = 0,
  NSPushOnPushOffButton = 1,
  NSToggleButton = 2,
  NSSwitchButton = 3,
  NSRadioButton = 4,
  NSMomentaryPushInButton = 7
};
enum : NSInteger { NSMixedState = -1, NSOffState = 0, NSOnState = 1 };

class NSButton : public NSControl {
 public:
  explicit NSButton(NSRect frame = NSZeroRect);

  void setButtonType(NSButtonType type) {
    type_ = type;
    setNeedsDisplay(true);
  }
  NSButtonType buttonType() const { return type_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  NSInteger state() const { return state_; }
  void setState(NSInteger state);
  std::shared_ptr<NSImage> image() const { return image_; }
  void setImage(std::shared_ptr<NSImage> image);
  bool isHighlighted() const { return highlighted_; }

  // As if clicked: toggles when the type toggles, then sends the action.
  void performClick(NSObject* sender);

  std::string stringValue() const override;
  double doubleValue() const override { return static_cast<double>(state_); }
  void setObjectValue(std::shared_ptr<NSObject> value) override;

  void mouseDown(NSEvent* event) override;
  void mouseDragged(NSEvent* event) override;
  void mouseUp(NSEvent* event) override;
  void keyDown(NSEvent* event) override;
  void drawRect(NSRect dirtyRect) override;

 private:
  NSButtonType type_ = NSMomentaryPushInButton;
  std::string title_;
  NSInteger state_ = NSOffState;
  std::shared_ptr<NSImage> image_;
  bool highlighted_ = false;
};
