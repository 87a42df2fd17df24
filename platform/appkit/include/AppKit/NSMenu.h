#pragma once
// Menus of titled items. A menu runs modally: on screen as a pop-up window
// under X11, headless through a chooser that tests install.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>
#include <functional>
#include <vector>

class NSView;

class NSMenuItem : public NSObject {
 public:
  explicit NSMenuItem(std::string title) : title_(std::move(title)) {}
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  NSInteger tag() const { return tag_; }
  void setTag(NSInteger tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  std::string title_;
  NSInteger tag_ = 0;
  bool enabled_ = true;
};

class NSMenu : public NSObject {
 public:
  const std::vector<std::shared_ptr<NSMenuItem>>& itemArray() const { return items_; }
  NSInteger numberOfItems() const { return static_cast<NSInteger>(items_.size()); }
  NSMenuItem* itemAtIndex(NSInteger index) const;
  void insertItem(std::shared_ptr<NSMenuItem> item, NSInteger index);
  void removeItemAtIndex(NSInteger index);
  void removeAllItems() { items_.clear(); }

  // Shows the menu over a rectangle of a view and waits for the choice: the
  // chosen index, or -1 when the user chose nothing.
  NSInteger runModal(NSRect frameInView, NSView* view, NSInteger highlighted);

  // Headless choice: the chooser gets the menu and the highlighted index and
  // answers the index to choose (-1 for none). Null restores "choose nothing".
  using Chooser = std::function<NSInteger(const NSMenu&, NSInteger highlighted)>;
  static void setHeadlessChooser(Chooser chooser);

 private:
  std::vector<std::shared_ptr<NSMenuItem>> items_;
};
