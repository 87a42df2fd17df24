#pragma once
// Window controllers: own a window loaded from a window interface file (the
// controller is the file's owner; its "window" outlet names the window) and
// are the window's delegate unless the file names another.
#include <AppKit/NSWindow.h>

class NSBundle;

class NSWindowController : public NSResponder, public NSWindowDelegate {
 public:
  NSWindowController() = default;
  // The file is looked up in the bundle given, else in the bundle that
  // holds the controller's class.
  explicit NSWindowController(std::string windowNibName, std::shared_ptr<NSBundle> bundle = nullptr);
  explicit NSWindowController(std::shared_ptr<NSWindow> window);

  const std::string& windowNibName() const { return nibName_; }
  // Loads the interface file on first use; null when it could not be loaded.
  NSWindow* window();
  void setWindow(std::shared_ptr<NSWindow> window);
  bool isWindowLoaded() const { return window_ != nullptr; }
  virtual void windowDidLoad() {}
  virtual void showWindow(NSObject* sender);
  void close();

 private:
  std::string nibName_;
  std::shared_ptr<NSBundle> bundle_;
  std::shared_ptr<NSWindow> window_;
  bool triedLoading_ = false;
};
