#pragma once
// Where a pop-up menu lies on the screen and which of its items its rows
// show, in screen pixels (y down). The menu opens with its top-left corner at
// the pop-up's top-left and is moved up and left as far as it must to lie on
// the screen. A menu taller than the screen shows as many rows as fit and
// scrolls: while items lie hidden above or below, its first or last row is a
// scroll arrow instead of an item.
#include <algorithm>

namespace kv {

class PopUpMenuLayout {
 public:
  enum class Row { Item, ArrowUp, ArrowDown };

  PopUpMenuLayout(int items, int rowHeight, int width, int anchorX, int anchorY, int screenWidth, int screenHeight);

  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return rows_ * rowHeight_; }
  int rows() const { return rows_; }
  int rowHeight() const { return rowHeight_; }

  Row kind(int row) const;
  // The item a row shows; -1 for an arrow row or a row outside the menu.
  int itemAtRow(int row) const;
  // The row under a point of the menu window; -1 outside it.
  int rowAt(int px, int py) const;

  // Scrolls by whole rows (up when negative) within the items.
  void scrollBy(int rows);
  // Scrolls just far enough for the item to show.
  void reveal(int item);

 private:
  bool arrowUp() const { return first_ > 0; }
  bool arrowDown() const { return first_ + rows_ - (arrowUp() ? 1 : 0) < items_; }
  int lastFirst() const { return items_ > rows_ ? items_ - rows_ + 1 : 0; }

  int items_;
  int rowHeight_;
  int rows_;
  int width_;
  int x_, y_;
  int first_ = 0;  // the item of the first row that is not an arrow
};

}  // namespace kv
