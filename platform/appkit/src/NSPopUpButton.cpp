/*
 * A pop-up button keeps its items in an NSMenu and remembers which one is selected. A mouse press
 * goes to the cell, which runs the menu modally, stores the chosen index and then sends the
 * button's action. The menu runs on the display when a hook is set and the view is in a window,
 * otherwise through a replaceable chooser function. Inserting and removing through the button
 * shift the selected index so that it stays with its item; -1 stands for no selection.
 */
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSPopUpButton.h>
#include <Foundation/NSString.h>

#include "ControlDrawing.h"

namespace {
// One chooser shared by all menus, built on first use so that it does not depend on static
// initialisation order.
NSMenu::Chooser& headlessChooser() {
  static NSMenu::Chooser chooser;
  return chooser;
}
}  // namespace

namespace kv {
// Runs a menu on screen; defined by the display connection in use, -1 when
// no display is open (nullptr function).
NSInteger (*runMenuOnScreen)(const NSMenu& menu, NSRect frameInWindow, NSView* view, NSInteger highlighted) = nullptr;
}  // namespace kv

// The returned pointer is borrowed from the menu and is null for an index out of range.
NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
  return index >= 0 && index < numberOfItems() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void NSMenu::insertItem(std::shared_ptr<NSMenuItem> item, NSInteger index) {
  if (!item) return;
  // An index out of range is pulled to the nearest end: with 3 items, 9 appends and -2 inserts at
  // the front.
  index = std::clamp<NSInteger>(index, 0, numberOfItems());
  items_.insert(items_.begin() + index, std::move(item));
}

void NSMenu::removeItemAtIndex(NSInteger index) {
  if (index >= 0 && index < numberOfItems()) items_.erase(items_.begin() + index);
}

void NSMenu::setHeadlessChooser(Chooser chooser) { headlessChooser() = std::move(chooser); }

// Returns the chosen index, or -1 when nothing was chosen, no way to run the menu exists, or the
// item is disabled.
NSInteger NSMenu::runModal(NSRect frameInView, NSView* view, NSInteger highlighted) {
  // Code run while the menu is open may drop the button and its menu, yet items are read
  // afterwards.
  std::shared_ptr<NSObject> keep = NSRetain(this);
  NSInteger chosen = -1;
  if (kv::runMenuOnScreen && view && view->window())
    chosen = kv::runMenuOnScreen(*this, view->convertRectToView(frameInView, nullptr), view, highlighted);
  else if (headlessChooser())
    chosen = headlessChooser()(*this, highlighted);
  NSMenuItem* item = itemAtIndex(chosen);
  return item && item->isEnabled() ? chosen : -1;
}

void NSPopUpButtonCell::performClickWithFrame(NSRect frame, NSView* view) {
  // The action may release the button, which this cell holds only by reference.
  std::shared_ptr<NSObject> keep = NSRetain(&button_);
  if (!button_.isEnabled()) return;
  NSInteger chosen = button_.menu()->runModal(frame, view, button_.indexOfSelectedItem());
  if (chosen < 0) return;
  // The selection changes before the action goes out, so a handler reads the new item. Picking the
  // current item again still sends the action.
  button_.selectItemAtIndex(chosen);
  button_.sendAction();
}

NSPopUpButton::NSPopUpButton(NSRect frame)
    : NSControl(frame), menu_(std::make_shared<NSMenu>()), cell_(std::make_shared<NSPopUpButtonCell>(*this)) {}

void NSPopUpButton::addItemWithTitle(const std::string& title) { insertItemWithTitle(title, numberOfItems()); }

void NSPopUpButton::addItemsWithTitles(const std::vector<std::string>& titles) {
  for (const auto& title : titles) addItemWithTitle(title);
}

void NSPopUpButton::insertItemWithTitle(const std::string& title, NSInteger index) {
  index = std::clamp<NSInteger>(index, 0, numberOfItems());
  menu_->insertItem(std::make_shared<NSMenuItem>(title), index);
  // With nothing selected, an insertion selects item 0. Otherwise an item put at or before the
  // selection pushes it up: with 1 selected, inserting at 1 makes it 2.
  if (selected_ < 0)
    selected_ = 0;
  else if (index <= selected_)
    ++selected_;
  setNeedsDisplay(true);
}

void NSPopUpButton::removeItemAtIndex(NSInteger index) {
  if (index < 0 || index >= numberOfItems()) return;
  menu_->removeItemAtIndex(index);
  // The count is already the reduced one. With 2 of three items selected, removing 0 gives 1, and
  // removing 2 gives min(2, 1) = 1. Removing the last remaining item gives -1.
  if (index < selected_)
    --selected_;
  else if (index == selected_)
    selected_ = numberOfItems() > 0 ? std::min(selected_, numberOfItems() - 1) : -1;
  setNeedsDisplay(true);
}

void NSPopUpButton::removeAllItems() {
  menu_->removeAllItems();
  selected_ = -1;
  setNeedsDisplay(true);
}

std::string NSPopUpButton::itemTitleAtIndex(NSInteger index) const {
  NSMenuItem* item = menu_->itemAtIndex(index);
  return item ? item->title() : std::string();
}

// With duplicate titles the first match wins.
NSInteger NSPopUpButton::indexOfItemWithTitle(const std::string& title) const {
  for (NSInteger i = 0; i < numberOfItems(); ++i)
    if (menu_->itemAtIndex(i)->title() == title) return i;
  return -1;
}

std::string NSPopUpButton::titleOfSelectedItem() const { return itemTitleAtIndex(selected_); }

// An index out of range clears the selection, which is also how selectItemWithTitle treats an
// unknown title.
void NSPopUpButton::selectItemAtIndex(NSInteger index) {
  selected_ = index >= 0 && index < numberOfItems() ? index : -1;
  setNeedsDisplay(true);
}

void NSPopUpButton::selectItemWithTitle(const std::string& title) { selectItemAtIndex(indexOfItemWithTitle(title)); }

void NSPopUpButton::setObjectValue(std::shared_ptr<NSObject> value) {
  // A value that is not a number, null included, leaves the selection as it was.
  if (auto* number = dynamic_cast<NSNumber*>(value.get())) selectItemAtIndex(number->intValue());
}

void NSPopUpButton::mouseDown(NSEvent*) { cell_->performClickWithFrame(bounds(), this); }

void NSPopUpButton::drawRect(NSRect) {
  NSRect b = bounds();
  kv::fillRect(b, NSColor::controlColor());
  kv::strokeRect(b, NSColor::darkGrayColor(), 1);
  kv::drawLabel(titleOfSelectedItem(), NSInsetRect(b, 6, 0), font(),
                isEnabled() ? NSColor::controlTextColor() : NSColor::grayColor(), NSLeftTextAlignment);
  // The arrows that mark a pop-up.
  NSGraphicsContext::saveGraphicsState();
  NSColor::darkGrayColor()->setFill();
  // In bounds of 100 by 20 at the origin, x is 90 and y is 10: one triangle runs from 11 to its
  // tip at 15, the other from 9 to its tip at 5.
  CGFloat x = NSMaxX(b) - 10, y = NSMidY(b);
  auto arrows = NSBezierPath::bezierPath();
  arrows->moveToPoint({x - 3, y + 1});
  arrows->lineToPoint({x + 3, y + 1});
  arrows->lineToPoint({x, y + 5});
  arrows->closePath();
  arrows->moveToPoint({x - 3, y - 1});
  arrows->lineToPoint({x + 3, y - 1});
  arrows->lineToPoint({x, y - 5});
  arrows->closePath();
  arrows->fill();
  NSGraphicsContext::restoreGraphicsState();
}
