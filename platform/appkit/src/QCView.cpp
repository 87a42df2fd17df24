// The Quartz Composer view, which loads no composition here.
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>
#include <Quartz/Quartz.h>

bool QCView::loadCompositionFromFile(const std::string&) {
  loaded_ = false;
  rendering_ = false;
  return false;
}

bool QCView::setValueForInputKey(std::shared_ptr<NSObject> value, const std::string& key) {
  if (!value || key.empty()) return false;
  inputs_[key] = std::move(value);
  return true;
}

NSObject* QCView::valueForInputKey(const std::string& key) const {
  auto found = inputs_.find(key);
  return found == inputs_.end() ? nullptr : found->second.get();
}

bool QCView::startRendering() {
  rendering_ = loaded_;
  return rendering_;
}

void QCView::drawRect(NSRect dirtyRect) {
  NSColor::blackColor()->setFill();
  NSRectFill(dirtyRect);
}
