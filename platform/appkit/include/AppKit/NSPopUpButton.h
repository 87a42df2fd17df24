#pragma once
// Pop-up buttons: a list of titled items with one selected. Adding the first
// item selects it; selecting from code sends no action.
#include <AppKit/NSCell.h>
#include <AppKit/NSControl.h>
#include <AppKit/NSMenu.h>

class NSPopUpButton : public NSControl {
 public:
  explicit NSPopUpButton(NSRect frame = NSZeroRect);

  NSMenu* menu() const { return menu_.get(); }
  NSPopUpButtonCell* cell() const { return cell_.get(); }
  NSInteger numberOfItems() const { return menu_->numberOfItems(); }
  void addItemWithTitle(const std::string& title);
  void addItemsWithTitles(const std::vector<std::string>& titles);
  void insertItemWithTitle(const std::string& title, NSInteger index);
  void removeItemAtIndex(NSInteger index);
  void removeAllItems();
  NSMenuItem* itemAtIndex(NSInteger index) const { return menu_->itemAtIndex(index); }
  std::string itemTitleAtIndex(NSInteger index) const;
  NSInteger indexOfItemWithTitle(const std::string& title) const;

  // -1 when nothing is selected.
  NSInteger indexOfSelectedItem() const { return selected_; }
  NSMenuItem* selectedItem() const { return menu_->itemAtIndex(selected_); }
  std::string titleOfSelectedItem() const;
  // An index out of range clears the selection.
  void selectItemAtIndex(NSInteger index);
  void selectItemWithTitle(const std::string& title);

  std::string stringValue() const override { return titleOfSelectedItem(); }
  double doubleValue() const override { return static_cast<double>(selected_); }
  void setObjectValue(std::shared_ptr<NSObject> value) override;

  void mouseDown(NSEvent* event) override;
  void drawRect(NSRect dirtyRect) override;

 private:
  std::shared_ptr<NSMenu> menu_;
  std::shared_ptr<NSPopUpButtonCell> cell_;
  NSInteger selected_ = -1;
};
