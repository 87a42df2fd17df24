#pragma once
// Cells: the titled, stateful items of a matrix, and the pop-up button's cell.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

class NSPopUpButton;
class NSView;

class NSCell : public NSObject {
 public:
  explicit NSCell(std::string title = {}) : title_(std::move(title)) {}
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  NSInteger state() const { return state_; }
  void setState(NSInteger state) { state_ = state; }
  NSInteger tag() const { return tag_; }
  void setTag(NSInteger tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  std::string title_;
  NSInteger state_ = 0;
  NSInteger tag_ = 0;
  bool enabled_ = true;
};

class NSPopUpButtonCell : public NSCell {
 public:
  explicit NSPopUpButtonCell(NSPopUpButton& button) : button_(button) {}
  // Runs the button's menu modally over the frame (in the view's
  // coordinates); a chosen item becomes the selection and the button sends
  // its action. Returns when the menu has closed.
  void performClickWithFrame(NSRect frame, NSView* view);

 private:
  NSPopUpButton& button_;
};
