/*
 * Hands out a window that is loaded late: the first window() call loads the named nib with this
 * controller as owner, and later calls return what is stored.
 */
#include <AppKit/NSWindowController.h>
#include <Foundation/NSBundle.h>

NSWindowController::NSWindowController(std::string windowNibName, std::shared_ptr<NSBundle> bundle)
    : nibName_(std::move(windowNibName)), bundle_(std::move(bundle)) {}

NSWindowController::NSWindowController(std::shared_ptr<NSWindow> window) { setWindow(std::move(window)); }

NSWindow* NSWindowController::window() {
  if (!window_ && !triedLoading_ && !nibName_.empty()) {
    // Set before the load, so that a window() call made during it does not load again and a failed
    // load is not retried.
    triedLoading_ = true;
    auto bundle = bundle_ ? bundle_ : NSBundle::bundleForClass(typeid(*this));
    std::vector<std::shared_ptr<NSObject>> objects;
    if (bundle && bundle->loadNibNamed(nibName_, this, &objects) && window_) {
      if (!window_->delegate()) window_->setDelegate(this);
      windowDidLoad();
    }
  }
  return window_.get();
}

void NSWindowController::setWindow(std::shared_ptr<NSWindow> window) { window_ = std::move(window); }

void NSWindowController::showWindow(NSObject* sender) {
  if (NSWindow* w = window()) w->makeKeyAndOrderFront(sender);
}

void NSWindowController::close() {
  if (window_) window_->close();
}
