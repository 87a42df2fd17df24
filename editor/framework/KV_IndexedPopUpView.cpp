/*
 * Draws a compact pop-up with a step arrow at each end and the selected title between them, while
 * a separate NSPopUpButton holds the items and the selection. The constructor lays out the areas
 * and builds the paths that drawRect later strokes and fills. A click steps the selection or opens
 * the button's menu, then fires the callback; select_index changes the selection from code without
 * firing it. Until set_menu_button supplies a button, the view is empty and its item methods do
 * nothing.
 */
#include "KV_IndexedPopUpView.h"

#include <AppKit/NSFont.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSParagraphStyle.h>
#include <Foundation/NSString.h>

namespace KV_WIDGET_NAMESPACE {

namespace {
constexpr double kArrowStrip = 10;  // width of each arrow strip
constexpr double kArrowInset = 2;
constexpr double kTitleFontSize = 9;
}  // namespace

// Splits the bounds into two arrow strips and a middle area: a view 80 wide gets strips at 0 to 10
// and 70 to 80, and the middle from 10 to 70. The title attributes must be set before the title
// rectangle, whose height comes from their font.
KV_IndexedPopUpView::KV_IndexedPopUpView(NSRect frame) : NSView(frame) {
  NSRect b = bounds();
  left_rect_ = NSMakeRect(b.origin.x, b.origin.y, kArrowStrip, b.size.height);
  right_rect_ = NSMakeRect(NSMaxX(b) - kArrowStrip, b.origin.y, kArrowStrip, b.size.height);
  control_rect_ = NSMakeRect(b.origin.x + kArrowStrip, b.origin.y, b.size.width - 2 * kArrowStrip, b.size.height);
  set_title_attributes();
  // String drawing puts the line at the top of its rectangle: a rectangle of
  // one line's height, centred in the middle area, centres the title.
  auto* font = title_string_attributes_->objectForKeyOfClass<NSFont>(NSFontAttributeName);
  // The descender is negative below the baseline, so subtracting it adds its depth: 9 and -2 give
  // a line of 11.
  CGFloat line = font->ascender() - font->descender();
  title_rect_ = NSMakeRect(control_rect_.origin.x, NSMidY(control_rect_) - line / 2, control_rect_.size.width, line);
  draw_body();
}

void KV_IndexedPopUpView::set_title_attributes() {
  auto style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
  style->setAlignment(NSCenterTextAlignment);
  title_string_attributes_ = std::make_shared<NSMutableDictionary>();
  title_string_attributes_->setObject(NSFont::systemFontOfSize(kTitleFontSize), NSFontAttributeName);
  title_string_attributes_->setObject(style, NSParagraphStyleAttributeName);
  title_string_attributes_->setObject(line_color_, NSForegroundColorAttributeName);
}

void KV_IndexedPopUpView::set_menu_button(NSPopUpButton* button) {
  // When NSRetain yields nothing, the former button stays in place.
  if (auto retained = NSRetain(button)) menu_button_ = std::move(retained);
}

// Without a button this gives -1, the same as a menu with nothing selected, so callers need only
// one test.
NSInteger KV_IndexedPopUpView::indexOfSelectedItem() const {
  return menu_button_ ? menu_button_->indexOfSelectedItem() : -1;
}

NSUInteger KV_IndexedPopUpView::numberOfItems() const {
  return menu_button_ ? static_cast<NSUInteger>(menu_button_->numberOfItems()) : 0;
}

// With no button numberOfItems() is 0, so the range test also guards the use of menu_button_ below
// it. No callback fires, so showing a value that came from the effect does not write it back.
void KV_IndexedPopUpView::select_index(NSUInteger index) {
  // Host values outside the menu's range arrive here: they leave the selection alone.
  if (index >= numberOfItems()) return;
  menu_button_->selectItemAtIndex(static_cast<NSInteger>(index));
  setNeedsDisplay(true);
}

void KV_IndexedPopUpView::insert_item(const std::string& title, NSInteger index) {
  if (menu_button_) menu_button_->insertItemWithTitle(title, index);
}

void KV_IndexedPopUpView::append_item(const std::string& title) {
  if (menu_button_) menu_button_->addItemWithTitle(title);
}

void KV_IndexedPopUpView::remove_all_items() {
  if (menu_button_) menu_button_->removeAllItems();
}

void KV_IndexedPopUpView::set_colors_for_line(std::shared_ptr<NSColor> color) {
  if (!color) return;
  line_color_ = std::move(color);
  // The attributes hold their own reference to the colour, so the title would keep the old one
  // without this. No redraw is requested here.
  title_string_attributes_->setObject(line_color_, NSForegroundColorAttributeName);
}

// Builds each path only once; later calls leave them as they are.
void KV_IndexedPopUpView::draw_body() {
  if (!body_path_) {
    body_path_ = NSBezierPath::bezierPathWithRect(bounds());
    // A stroke is centred on its path, here the edge of the bounds, so half of it falls outside.
    // The doubled width leaves body_line_width_ inside.
    body_path_->setLineWidth(2 * body_line_width_);
  }
  if (!arrow_path_) {
    arrow_path_ = NSBezierPath::bezierPath();
    arrow_path_->setLineWidth(body_line_width_);
    for (const auto& [strip, tip, base] :
         {std::tuple{left_rect_, NSMinX(left_rect_) + kArrowInset, NSMaxX(left_rect_) - kArrowInset},
          std::tuple{right_rect_, NSMaxX(right_rect_) - kArrowInset, NSMinX(right_rect_) + kArrowInset}}) {
      // In a view 80 by 20 the left triangle has its tip at (2, 10) and its base from (8, 2) to
      // (8, 18); the right one mirrors it, with the tip at x = 78 and the base at x = 72.
      arrow_path_->moveToPoint(NSMakePoint(tip, NSMidY(strip)));
      arrow_path_->lineToPoint(NSMakePoint(base, NSMinY(strip) + kArrowInset));
      arrow_path_->lineToPoint(NSMakePoint(base, NSMaxY(strip) - kArrowInset));
      arrow_path_->closePath();
    }
  }
}

// The arrows stop at the ends instead of wrapping: with 5 items, a right click at index 4 fails
// the test 4 < 4. The callback fires even when the selection did not move, so the receiver must
// accept an unchanged index. The second click of a double click only redraws.
void KV_IndexedPopUpView::mouseDown(NSEvent* event) {
  if (event->clickCount() != 2) {
    NSPoint location = convertPoint(event->locationInWindow(), nullptr);
    NSInteger selected = indexOfSelectedItem();
    if (NSPointInRect(location, left_rect_)) {
      if (menu_button_ && selected > 0) menu_button_->selectItemAtIndex(selected - 1);
    } else if (NSPointInRect(location, right_rect_)) {
      // No selection (-1) counts as past the end: nothing to step to.
      if (menu_button_ && static_cast<NSUInteger>(selected) < numberOfItems() - 1)
        menu_button_->selectItemAtIndex(selected + 1);
    } else if (menu_button_) {
      std::shared_ptr<NSObject> keep = NSRetain(this);  // the menu runs the run loop's events
      // frame() is in the superview's coordinates, so the superview is the view that has to go
      // with it.
      menu_button_->cell()->performClickWithFrame(frame(), superview());
    }
    if (menu_button_) callback_.fire(this);
  }
  setNeedsDisplay(true);
}

void KV_IndexedPopUpView::drawRect(NSRect) {
  line_color_->setStroke();
  body_path_->stroke();
  line_color_->setFill();
  arrow_path_->fill();
  if (menu_button_) {
    auto title = NSString::stringWithUTF8String(menu_button_->titleOfSelectedItem().c_str());
    title->drawInRect(title_rect_, title_string_attributes_.get());
  }
}

}  // namespace KV_WIDGET_NAMESPACE
