#pragma once
// A grid of cells with at most one selected (radio mode); a click selects the
// cell under it and sends the action; selecting from code sends nothing.
#include <AppKit/NSCell.h>
#include <AppKit/NSControl.h>
#include <vector>

class NSMatrix : public NSControl {
 public:
  explicit NSMatrix(NSRect frame = NSZeroRect, NSInteger rows = 1, NSInteger columns = 1);

  NSInteger numberOfRows() const { return rows_; }
  NSInteger numberOfColumns() const { return columns_; }
  // Replaces the cells (all untitled and off) and clears the selection.
  void renewRows(NSInteger rows, NSInteger columns);
  NSCell* cellAtRow(NSInteger row, NSInteger column) const;
  NSSize cellSize() const;
  // -1 when nothing is selected.
  NSInteger selectedRow() const { return selectedRow_; }
  NSInteger selectedColumn() const { return selectedColumn_; }
  NSCell* selectedCell() const { return cellAtRow(selectedRow_, selectedColumn_); }
  // Out of range clears the selection.
  void selectCellAtRow(NSInteger row, NSInteger column);
  bool getRow(NSInteger* row, NSInteger* column, NSPoint pointInView) const;

  double doubleValue() const override { return static_cast<double>(selectedColumn_); }

  void mouseDown(NSEvent* event) override;
  void keyDown(NSEvent* event) override;
  void drawRect(NSRect dirtyRect) override;

 private:
  NSInteger rows_ = 0, columns_ = 0;
  std::vector<std::shared_ptr<NSCell>> cells_;
  NSInteger selectedRow_ = -1, selectedColumn_ = -1;
};
