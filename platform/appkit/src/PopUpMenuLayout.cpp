/*
 * Fits the menu to the screen, then works out what each row shows from a single scroll position,
 * first_, which scrolling and revealing move.
 */
#include "PopUpMenuLayout.h"

namespace kv {

namespace {
// An arrow, an item and an arrow: the fewest rows a scrolling menu can work with.
constexpr int kFewestScrollingRows = 3;
}  // namespace

PopUpMenuLayout::PopUpMenuLayout(int items, int rowHeight, int width, int anchorX, int anchorY, int screenWidth,
                                 int screenHeight)
    : items_(std::max(items, 0)), rowHeight_(std::max(rowHeight, 1)) {
  int fit = screenHeight / rowHeight_;
  rows_ = items_ <= fit ? items_ : std::min(items_, std::max(fit, kFewestScrollingRows));
  width_ = std::clamp(width, 1, std::max(screenWidth, 1));
  x_ = std::clamp(anchorX, 0, std::max(screenWidth - width_, 0));
  // height() needs rows_ set by now; the inner max keeps the upper bound from dropping below 0,
  // which std::clamp requires.
  y_ = std::clamp(anchorY, 0, std::max(screenHeight - height(), 0));
}

PopUpMenuLayout::Row PopUpMenuLayout::kind(int row) const {
  if (row == 0 && arrowUp()) return Row::ArrowUp;
  if (row == rows_ - 1 && arrowDown()) return Row::ArrowDown;
  return Row::Item;
}

int PopUpMenuLayout::itemAtRow(int row) const {
  if (row < 0 || row >= rows_ || kind(row) != Row::Item) return -1;
  // At first_ = 1 the arrow takes row 0 and row 1 shows item 1.
  return first_ + row - (arrowUp() ? 1 : 0);
}

int PopUpMenuLayout::rowAt(int px, int py) const {
  if (px < 0 || px >= width_ || py < 0 || py >= height()) return -1;
  return py / rowHeight_;
}

void PopUpMenuLayout::scrollBy(int rows) { first_ = std::clamp(first_ + rows, 0, lastFirst()); }

void PopUpMenuLayout::reveal(int item) {
  if (item < 0 || item >= items_) return;
  if (item < first_) first_ = item;
  // Re-evaluated per step because arrows take rows: with 10 items in 4 rows, revealing item 5 from
  // the top stops at first_ = 4.
  auto lastShown = [&] { return itemAtRow(arrowDown() ? rows_ - 2 : rows_ - 1); };
  while (lastShown() < item && first_ < lastFirst()) ++first_;
}

}  // namespace kv
