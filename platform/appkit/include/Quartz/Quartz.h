#pragma once
// The Quartz Composer view. This platform has no composition renderer: a
// composition file (a property list with a dictionary at its root, as
// composition files are) loads and can be started and stopped, and the view
// draws black while it renders.
#include <AppKit/NSView.h>
#include <map>
#include <string>

class QCView : public NSView {
 public:
  using NSView::NSView;
  // False, with nothing loaded, for a missing, unreadable or malformed file.
  bool loadCompositionFromFile(const std::string& path);
  bool setValueForInputKey(std::shared_ptr<NSObject> value, const std::string& key);
  NSObject* valueForInputKey(const std::string& key) const;
  // False without a loaded composition.
  bool startRendering();
  void stopRendering() { rendering_ = false; }
  bool isRendering() const { return rendering_; }
  bool isOpaque() const override { return true; }
  void drawRect(NSRect dirtyRect) override;

 private:
  bool loaded_ = false;
  bool rendering_ = false;
  std::map<std::string, std::shared_ptr<NSObject>> inputs_;
};
