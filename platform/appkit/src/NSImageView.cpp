/*
 * Holds a shared image and draws it across the view's bounds; without one, draws nothing.
 */
#include <AppKit/NSImage.h>
#include <AppKit/NSImageView.h>

void NSImageView::setImage(std::shared_ptr<NSImage> image) {
  image_ = std::move(image);
  setNeedsDisplay(true);
}

void NSImageView::drawRect(NSRect) {
  if (image_) image_->drawInRect(bounds(), NSZeroRect, NSCompositeSourceOver, 1.0);
}
