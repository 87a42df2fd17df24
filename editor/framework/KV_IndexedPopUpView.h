#pragma once
// Shows the title of the selected item of a hidden pop-up button, steps
// through the items with the arrow strips at its ends, and opens the real
// menu when its middle is clicked. Every single click calls back with the
// pop-up, also when the selection did not change.
#include "widget_callback.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSBezierPath.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSPopUpButton.h>
#include <AppKit/NSView.h>
#include <Foundation/NSDictionary.h>

namespace KV_WIDGET_NAMESPACE {

class KV_IndexedPopUpView : public NSView {
 public:
  explicit KV_IndexedPopUpView(NSRect frame);

  void set_callback(SEL selector, NSObject* host) { callback_.set(std::move(selector), host); }
  // A nil button is ignored. The button must live in a shared_ptr.
  void set_menu_button(NSPopUpButton* button);
  NSPopUpButton* menu_button() const { return menu_button_.get(); }
  // -1 and 0 without a button.
  NSInteger indexOfSelectedItem() const;
  NSUInteger numberOfItems() const;
  // Selects the item and redraws; an index at or past the item count does
  // nothing. Fires no callback.
  void select_index(NSUInteger index);
  void insert_item(const std::string& title, NSInteger index);
  void append_item(const std::string& title);
  void remove_all_items();
  // A nil colour is ignored; the title takes the colour too.
  void set_colors_for_line(std::shared_ptr<NSColor> color);
  void set_body_line_width(float w) { body_line_width_ = w; }
  // Builds the outline and the arrows once.
  void draw_body();

  NSRect control_rect() const { return control_rect_; }
  NSRect left_rect() const { return left_rect_; }
  NSRect right_rect() const { return right_rect_; }

  void mouseDown(NSEvent* event) override;
  void drawRect(NSRect dirtyRect) override;

 private:
  void set_title_attributes();

  std::shared_ptr<NSPopUpButton> menu_button_;
  NSRect control_rect_;
  NSRect left_rect_;
  NSRect right_rect_;
  NSRect title_rect_;  // where the selected item's title is drawn
  std::shared_ptr<NSColor> line_color_ = NSColor::blackColor();
  float body_line_width_ = 1.0f;
  std::shared_ptr<NSBezierPath> body_path_;
  std::shared_ptr<NSBezierPath> arrow_path_;
  WidgetCallback callback_;
  std::shared_ptr<NSMutableDictionary> title_string_attributes_;
};

}  // namespace KV_WIDGET_NAMESPACE
