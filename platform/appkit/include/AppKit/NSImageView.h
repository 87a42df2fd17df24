#pragma once
// Shows an image scaled to the view's bounds.
#include <AppKit/NSView.h>

class NSImage;

class NSImageView : public NSView {
 public:
  using NSView::NSView;
  std::shared_ptr<NSImage> image() const { return image_; }
  void setImage(std::shared_ptr<NSImage> image);
  void drawRect(NSRect dirtyRect) override;

 private:
  std::shared_ptr<NSImage> image_;
};
