/*
 * Lays out a grid of cells over the control's bounds, draws them and selects one at a time. A
 * mouse click goes from a point to a row and column, then to the selection and the action; arrow
 * keys end in the same two steps. The cells sit in one vector that renewRows rebuilds, and both
 * drawing and hit testing take their measures from cellSize.
 */
#include <AppKit/NSMatrix.h>

#include "ControlDrawing.h"

#include <algorithm>

NSMatrix::NSMatrix(NSRect frame, NSInteger rows, NSInteger columns) : NSControl(frame) { renewRows(rows, columns); }

void NSMatrix::renewRows(NSInteger rows, NSInteger columns) {
  // Bounded so that a bad interface file cannot ask for millions of cells.
  rows_ = std::clamp<NSInteger>(rows, 0, 256);
  columns_ = std::clamp<NSInteger>(columns, 0, 256);
  cells_.clear();
  for (NSInteger i = 0; i < rows_ * columns_; ++i) cells_.push_back(std::make_shared<NSCell>());
  selectedRow_ = selectedColumn_ = -1;
  setNeedsDisplay(true);
}

NSCell* NSMatrix::cellAtRow(NSInteger row, NSInteger column) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  // Stored row by row: with 3 columns, row 1, column 2 is index 1 * 3 + 2 = 5.
  return cells_[static_cast<size_t>(row * columns_ + column)].get();
}

NSSize NSMatrix::cellSize() const {
  NSRect b = bounds();
  return {columns_ > 0 ? b.size.width / static_cast<CGFloat>(columns_) : 0,
          rows_ > 0 ? b.size.height / static_cast<CGFloat>(rows_) : 0};
}

void NSMatrix::selectCellAtRow(NSInteger row, NSInteger column) {
  // Clearing every state first leaves one selected cell at most; a position outside the grid just
  // clears the selection.
  for (auto& cell : cells_) cell->setState(0);
  if (NSCell* cell = cellAtRow(row, column)) {
    cell->setState(1);
    selectedRow_ = row;
    selectedColumn_ = column;
  } else {
    selectedRow_ = selectedColumn_ = -1;
  }
  setNeedsDisplay(true);
}

bool NSMatrix::getRow(NSInteger* row, NSInteger* column, NSPoint p) const {
  NSSize size = cellSize();
  NSRect b = bounds();
  if (!NSPointInRect(p, b) || size.width <= 0 || size.height <= 0) return false;
  // Row 0 is the top row.
  NSInteger c = static_cast<NSInteger>((p.x - b.origin.x) / size.width);
  // Measured down from the top edge: with bounds from 0 to 100 and 4 rows, y = 80 gives 20 / 25,
  // row 0, while y = 0 gives 4, which the clamp brings back to 3.
  NSInteger r = static_cast<NSInteger>((NSMaxY(b) - p.y) / size.height);
  c = std::clamp<NSInteger>(c, 0, columns_ - 1);
  r = std::clamp<NSInteger>(r, 0, rows_ - 1);
  if (row) *row = r;
  if (column) *column = c;
  return true;
}

void NSMatrix::mouseDown(NSEvent* event) {
  NSInteger row = -1, column = -1;
  if (!isEnabled() || !getRow(&row, &column, convertPoint(event->locationInWindow(), nullptr))) return;
  NSCell* cell = cellAtRow(row, column);
  if (!cell || !cell->isEnabled()) return;
  selectCellAtRow(row, column);
  sendAction();
}

void NSMatrix::keyDown(NSEvent* event) {
  // Left and right arrows (as the X11 layer reports them) step the selected column.
  const std::string& c = event->characters();
  NSInteger step = c == "\xEF\x9C\x82" ? -1 : (c == "\xEF\x9C\x83" ? 1 : 0);
  // An empty grid must leave here, since the clamp below needs columns_ - 1 to be at least 0.
  if (step == 0 || !isEnabled() || cells_.empty()) {
    NSControl::keyDown(event);
    return;
  }
  NSInteger row = std::max<NSInteger>(selectedRow_, 0);
  // With nothing selected, -1 + 1 gives 0 and -1 - 1 is clamped to 0, so both arrows start at
  // column 0.
  NSInteger column = std::clamp<NSInteger>(selectedColumn_ + step, 0, columns_ - 1);
  if (column != selectedColumn_) {
    selectCellAtRow(row, column);
    sendAction();
  }
}

void NSMatrix::drawRect(NSRect) {
  NSSize size = cellSize();
  NSRect b = bounds();
  for (NSInteger r = 0; r < rows_; ++r) {
    for (NSInteger c = 0; c < columns_; ++c) {
      NSCell* cell = cellAtRow(r, c);
      NSRect frame = NSMakeRect(b.origin.x + static_cast<CGFloat>(c) * size.width,
                                NSMaxY(b) - static_cast<CGFloat>(r + 1) * size.height, size.width, size.height);
      kv::fillRect(frame, cell->state() ? NSColor::lightGrayColor() : NSColor::controlColor());
      kv::strokeRect(frame, NSColor::darkGrayColor(), 1);
      kv::drawLabel(cell->title(), frame, font(), NSColor::controlTextColor(), NSCenterTextAlignment);
    }
  }
}
