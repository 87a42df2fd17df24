#include <AppKit/NSBezierPath.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSMatrix.h>
#include <AppKit/NSPopUpButton.h>
#include <Foundation/NSString.h>

#include "ControlDrawing.h"

namespace {
NSMenu::Chooser& headlessChooser()
{
    static NSMenu::Chooser chooser;
    return chooser;
}
}

namespace kv {
// Runs a menu on screen; defined by the display connection in use, -1 when
// no display is open (nullptr function).
NSInteger (*runMenuOnScreen)(const NSMenu& menu, NSRect frameInWindow, NSView* view, NSInteger highlighted) = nullptr;
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const
{
    return index >= 0 && index < numberOfItems() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void NSMenu::insertItem(std::shared_ptr<NSMenuItem> item, NSInteger index)
{
    if (!item)
        return;
    index = std::clamp<NSInteger>(index, 0, numberOfItems());
    items_.insert(items_.begin() + index, std::move(item));
}

void NSMenu::removeItemAtIndex(NSInteger index)
{
    if (index >= 0 && index < numberOfItems())
        items_.erase(items_.begin() + index);
}

void NSMenu::setHeadlessChooser(Chooser chooser) { headlessChooser() = std::move(chooser); }

NSInteger NSMenu::runModal(NSRect frameInView, NSView* view, NSInteger highlighted)
{
    std::shared_ptr<NSObject> keep = NSRetain(this);
    NSInteger chosen = -1;
    if (kv::runMenuOnScreen && view && view->window())
        chosen = kv::runMenuOnScreen(*this, view->convertRectToView(frameInView, nullptr), view, highlighted);
    else if (headlessChooser())
        chosen = headlessChooser()(*this, highlighted);
    NSMenuItem* item = itemAtIndex(chosen);
    return item && item->isEnabled() ? chosen : -1;
}

void NSPopUpButtonCell::performClickWithFrame(NSRect frame, NSView* view)
{
    std::shared_ptr<NSObject> keep = NSRetain(&button_);
    if (!button_.isEnabled())
        return;
    NSInteger chosen = button_.menu()->runModal(frame, view, button_.indexOfSelectedItem());
    if (chosen < 0)
        return;
    button_.selectItemAtIndex(chosen);
    button_.sendAction();
}

NSPopUpButton::NSPopUpButton(NSRect frame)
    : NSControl(frame), menu_(std::make_shared<NSMenu>()), cell_(std::make_shared<NSPopUpButtonCell>(*this))
{
}

void NSPopUpButton::addItemWithTitle(const std::string& title) { insertItemWithTitle(title, numberOfItems()); }

void NSPopUpButton::addItemsWithTitles(const std::vector<std::string>& titles)
{
    for (const auto& title : titles)
        addItemWithTitle(title);
}

void NSPopUpButton::insertItemWithTitle(const std::string& title, NSInteger index)
{
    index = std::clamp<NSInteger>(index, 0, numberOfItems());
    menu_->insertItem(std::make_shared<NSMenuItem>(title), index);
    if (selected_ < 0)
        selected_ = 0;
    else if (index <= selected_)
        ++selected_;
    setNeedsDisplay(true);
}

void NSPopUpButton::removeItemAtIndex(NSInteger index)
{
    if (index < 0 || index >= numberOfItems())
        return;
    menu_->removeItemAtIndex(index);
    if (index < selected_)
        --selected_;
    else if (index == selected_)
        selected_ = numberOfItems() > 0 ? std::min(selected_, numberOfItems() - 1) : -1;
    setNeedsDisplay(true);
}

void NSPopUpButton::removeAllItems()
{
    menu_->removeAllItems();
    selected_ = -1;
    setNeedsDisplay(true);
}

std::string NSPopUpButton::itemTitleAtIndex(NSInteger index) const
{
    NSMenuItem* item = menu_->itemAtIndex(index);
    return item ? item->title() : std::string();
}

NSInteger NSPopUpButton::indexOfItemWithTitle(const std::string& title) const
{
    for (NSInteger i = 0; i < numberOfItems(); ++i)
        if (menu_->itemAtIndex(i)->title() == title)
            return i;
    return -1;
}

std::string NSPopUpButton::titleOfSelectedItem() const { return itemTitleAtIndex(selected_); }

void NSPopUpButton::selectItemAtIndex(NSInteger index)
{
    selected_ = index >= 0 && index < numberOfItems() ? index : -1;
    setNeedsDisplay(true);
}

void NSPopUpButton::selectItemWithTitle(const std::string& title) { selectItemAtIndex(indexOfItemWithTitle(title)); }

void NSPopUpButton::setObjectValue(std::shared_ptr<NSObject> value)
{
    if (auto* number = dynamic_cast<NSNumber*>(value.get()))
        selectItemAtIndex(number->intValue());
}

void NSPopUpButton::mouseDown(NSEvent*) { cell_->performClickWithFrame(bounds(), this); }

void NSPopUpButton::drawRect(NSRect)
{
    NSRect b = bounds();
    kv::fillRect(b, NSColor::controlColor());
    kv::strokeRect(b, NSColor::darkGrayColor(), 1);
    kv::drawLabel(titleOfSelectedItem(), NSInsetRect(b, 6, 0), font(),
                  isEnabled() ? NSColor::controlTextColor() : NSColor::grayColor(), NSLeftTextAlignment);
    // The arrows that mark a pop-up.
    NSGraphicsContext::saveGraphicsState();
    NSColor::darkGrayColor()->setFill();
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

NSMatrix::NSMatrix(NSRect frame, NSInteger rows, NSInteger columns) : NSControl(frame) { renewRows(rows, columns); }

void NSMatrix::renewRows(NSInteger rows, NSInteger columns)
{
    // Bounded so that a bad interface file cannot ask for millions of cells.
    rows_ = std::clamp<NSInteger>(rows, 0, 256);
    columns_ = std::clamp<NSInteger>(columns, 0, 256);
    cells_.clear();
    for (NSInteger i = 0; i < rows_ * columns_; ++i)
        cells_.push_back(std::make_shared<NSCell>());
    selectedRow_ = selectedColumn_ = -1;
    setNeedsDisplay(true);
}

NSCell* NSMatrix::cellAtRow(NSInteger row, NSInteger column) const
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return nullptr;
    return cells_[static_cast<size_t>(row * columns_ + column)].get();
}

NSSize NSMatrix::cellSize() const
{
    NSRect b = bounds();
    return {columns_ > 0 ? b.size.width / static_cast<CGFloat>(columns_) : 0,
            rows_ > 0 ? b.size.height / static_cast<CGFloat>(rows_) : 0};
}

void NSMatrix::selectCellAtRow(NSInteger row, NSInteger column)
{
    for (auto& cell : cells_)
        cell->setState(0);
    if (NSCell* cell = cellAtRow(row, column)) {
        cell->setState(1);
        selectedRow_ = row;
        selectedColumn_ = column;
    } else {
        selectedRow_ = selectedColumn_ = -1;
    }
    setNeedsDisplay(true);
}

bool NSMatrix::getRow(NSInteger* row, NSInteger* column, NSPoint p) const
{
    NSSize size = cellSize();
    NSRect b = bounds();
    if (!NSPointInRect(p, b) || size.width <= 0 || size.height <= 0)
        return false;
    // Row 0 is the top row.
    NSInteger c = static_cast<NSInteger>((p.x - b.origin.x) / size.width);
    NSInteger r = static_cast<NSInteger>((NSMaxY(b) - p.y) / size.height);
    c = std::clamp<NSInteger>(c, 0, columns_ - 1);
    r = std::clamp<NSInteger>(r, 0, rows_ - 1);
    if (row)
        *row = r;
    if (column)
        *column = c;
    return true;
}

void NSMatrix::mouseDown(NSEvent* event)
{
    NSInteger row = -1, column = -1;
    if (!isEnabled() || !getRow(&row, &column, convertPoint(event->locationInWindow(), nullptr)))
        return;
    NSCell* cell = cellAtRow(row, column);
    if (!cell || !cell->isEnabled())
        return;
    selectCellAtRow(row, column);
    sendAction();
}

void NSMatrix::keyDown(NSEvent* event)
{
    // Left and right arrows (as the X11 layer reports them) step the selected column.
    const std::string& c = event->characters();
    NSInteger step = c == "\xEF\x9C\x82" ? -1 : (c == "\xEF\x9C\x83" ? 1 : 0);
    if (step == 0 || !isEnabled() || cells_.empty()) {
        NSControl::keyDown(event);
        return;
    }
    NSInteger row = std::max<NSInteger>(selectedRow_, 0);
    NSInteger column = std::clamp<NSInteger>(selectedColumn_ + step, 0, columns_ - 1);
    if (column != selectedColumn_) {
        selectCellAtRow(row, column);
        sendAction();
    }
}

void NSMatrix::drawRect(NSRect)
{
    NSSize size = cellSize();
    NSRect b = bounds();
    for (NSInteger r = 0; r < rows_; ++r) {
        for (NSInteger c = 0; c < columns_; ++c) {
            NSCell* cell = cellAtRow(r, c);
            NSRect frame = NSMakeRect(b.origin.x + static_cast<CGFloat>(c) * size.width,
                                      NSMaxY(b) - static_cast<CGFloat>(r + 1) * size.height, size.width, size.height);
            kv::fillRect(frame, cell->state() ? NSColor::lightGrayColor() : NSColor::controlColor());
            kv::strokeRect(frame, NSColor::darkGrayColor(), 1);
            kv::drawLabel(cell->title(), frame, font(), NSColor::controlTextColor(),
                          NSCenterTextAlignment);
        }
    }
}
