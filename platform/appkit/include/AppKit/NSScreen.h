/*
 * Describes a screen by a rectangle set at construction; visibleFrame returns it whole, with
 * nothing deducted for panels.
 */
#pragma once
// Screens. Headless there is one 1920 x 1080 screen.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

class NSScreen : public NSObject {
 public:
  explicit NSScreen(NSRect frame) : frame_(frame) {}
  static std::shared_ptr<NSScreen> mainScreen();
  NSRect frame() const { return frame_; }
  NSRect visibleFrame() const { return frame_; }

 private:
  NSRect frame_;
};
