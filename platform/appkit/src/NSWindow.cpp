/*
 * Runs a window: showing it, choosing its first responder, routing events and painting its views
 * into a backing bitmap. Events enter at sendEvent, which hit tests for presses and scrolling,
 * sends drags and releases to the view that took the press, and sends keys to the first responder.
 * Painting starts from the dirt that views have marked: displayIfNeeded collects it, repaints
 * those pixels and passes them to the backend. The first responder, captures, delegate and
 * tracking owners are weak references, and viewWillLeave clears those to views that leave. Without
 * a display connection there is no backend, yet the backing bitmap is still painted.
 */
#include <AppKit/NSApplication.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSCursor.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>

#include "ControlDrawing.h"
#include "WindowBackend.h"

#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace {
// Holds plain pointers, so a window must take itself out when it is ordered out or destroyed.
std::vector<NSWindow*>& shownWindows() {
  static std::vector<NSWindow*> windows;
  return windows;
}
}  // namespace

NSWindow::NSWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool)
    : frame_(contentRect), styleMask_(styleMask), backing_(backing), background_(NSColor::windowBackgroundColor()) {
  setContentView(std::make_shared<NSView>(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height)));
}

NSWindow::~NSWindow() {
  auto& windows = shownWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  // The content view may be held elsewhere and live on, so its subtree must forget this window.
  if (contentView_) contentView_->setWindowRecursively(nullptr);
}

void NSWindow::setContentView(std::shared_ptr<NSView> view) {
  if (contentView_) contentView_->setWindowRecursively(nullptr);
  // A content view has no superview; nextResponder() relies on that to go from it to the window.
  if (view && view->superview()) view->removeFromSuperview();
  contentView_ = std::move(view);
  if (contentView_) {
    // Placed at the origin with the window's size, so that the coordinates around the content view
    // are the window's own.
    contentView_->setFrame(NSMakeRect(0, 0, frame_.size.width, frame_.size.height));
    contentView_->setWindowRecursively(this);
  }
  needsDisplay_ = true;
}

void NSWindow::setFrame(NSRect frame, bool display) {
  frame_ = frame;
  if (contentView_) contentView_->setFrame(NSMakeRect(0, 0, frame.size.width, frame.size.height));
  // A new bitmap is made by ensureBacking at the next display, which also marks the content dirty.
  backingImage_.reset();
  if (backend_) backend_->setFrame(frame);
  if (display) this->display();
}

void NSWindow::setBackgroundColor(std::shared_ptr<NSColor> color) {
  background_ = color ? std::move(color) : NSColor::windowBackgroundColor();
  needsDisplay_ = true;
  if (contentView_) contentView_->setNeedsDisplay(true);
}

void NSWindow::setTitle(std::string title) {
  title_ = std::move(title);
  if (backend_) backend_->setTitle(title_);
}

void NSWindow::setDelegate(NSObject* delegate) {
  delegate_ = delegate ? delegate->weak_from_this() : std::weak_ptr<NSObject>();
}

void NSWindow::makeKeyAndOrderFront(NSObject* sender) {
  orderFront(sender);
  if (canBecomeKeyWindow()) {
    // The flag is taken from the shown windows first, so that one of them at most is key.
    for (NSWindow* w : shownWindows()) w->isKey_ = false;
    isKey_ = true;
    // The window is its own first responder when no view has the focus; a view chosen earlier is
    // not displaced.
    if (firstResponder() == this)
      if (NSView* initial = initialFirstResponder()) makeFirstResponder(initial);
  }
}

void NSWindow::orderFront(NSObject*) {
  if (visible_) return;
  visible_ = true;
  shownWindows().push_back(this);
  NSApplication::sharedApplication()->scheduleUpdates(CFRunLoopGetCurrent());
  // The backend is made at the first showing and kept while the window is hidden. Without a
  // connection the next showing tries again.
  if (!backend_)
    if (auto* connection = kv::DisplayConnection::current()) backend_ = connection->makeBackend(*this);
  if (backend_) {
    // A window out of the visible list misses changes of the cursor, and one without a backend
    // misses its title, so both are handed over before it shows.
    backend_->setTitle(title_);
    backend_->setCursorHidden(NSCursor::isHidden());
    backend_->show();
  }
  // Only dirty pixels are presented, so the whole content is marked to fill the newly shown
  // window.
  if (contentView_) contentView_->setNeedsDisplay(true);
  displayIfNeeded();
}

void NSWindow::orderOut(NSObject*) {
  if (!visible_) return;
  visible_ = false;
  isKey_ = false;
  auto& windows = shownWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  if (backend_) backend_->hide();
}

void NSWindow::close() {
  std::shared_ptr<NSWindow> keep = NSRetain(this);  // the delegate may let go of the window
  // The field being edited ends its editing and sends its action while its
  // target is still there; text its formatter refuses is lost.
  makeFirstResponder(nullptr);
  // The delegate hears of the closing while the window is still on screen. An object that is not
  // an NSWindowDelegate is passed over.
  NSNotification note(NSWindowWillCloseNotification, this);
  if (auto delegate = delegate_.lock())
    if (auto* d = dynamic_cast<NSWindowDelegate*>(delegate.get())) d->windowWillClose(&note);
  orderOut(nullptr);
}

// Returns a copy, so a caller can loop over it while windows are shown or hidden.
std::vector<NSWindow*> NSWindow::visibleWindows() { return shownWindows(); }

// Never null: when no responder is set, or the one set is gone, the window itself answers.
NSResponder* NSWindow::firstResponder() const {
  auto held = firstResponder_.lock();
  NSResponder* r = dynamic_cast<NSResponder*>(held.get());
  return r ? r : const_cast<NSWindow*>(this);
}

// Null and the window itself both mean that no view has the focus. The new responder is asked
// first and the current one second, so a refusal by either, such as a text field with text its
// formatter cannot read, leaves the focus where it was.
bool NSWindow::makeFirstResponder(NSResponder* responder) {
  if (responder == this) responder = nullptr;
  NSResponder* current = firstResponder();
  if (responder == current || (!responder && current == this)) return true;
  if (responder && !responder->acceptsFirstResponder()) return false;
  if (current != this && !current->resignFirstResponder()) return false;
  // Cleared before the new responder is asked, so during becomeFirstResponder the window counts as
  // first responder, and it stays so if that call returns false.
  firstResponder_.reset();
  if (!responder) return true;
  if (!responder->becomeFirstResponder()) return false;
  firstResponder_ = responder->weak_from_this();
  return true;
}

NSView* NSWindow::initialFirstResponder() const { return dynamic_cast<NSView*>(initialFirstResponder_.lock().get()); }

void NSWindow::setInitialFirstResponder(NSView* view) {
  initialFirstResponder_ = view ? view->weak_from_this() : std::weak_ptr<NSObject>();
}

void NSWindow::selectNextKeyView(NSObject*) { selectKeyView(true); }

void NSWindow::selectPreviousKeyView(NSObject*) { selectKeyView(false); }

// From the window itself or its background (the content view) the loop
// starts at the initial first responder, or at the first view in reading
// order.
void NSWindow::selectKeyView(bool forward) {
  auto* from = dynamic_cast<NSView*>(firstResponder());
  NSView* to = nullptr;
  if (from && from != contentView_.get())
    to = forward ? from->nextValidKeyView() : from->previousValidKeyView();
  else if (!(to = initialFirstResponder()))
    to = keyViewInReadingOrder(nullptr, forward);
  if (to) makeFirstResponder(to);
}

namespace {
void collectKeyViews(NSView* view, std::vector<NSView*>& into) {
  // A hidden view takes its whole subtree out of the key loop.
  if (view->isHidden()) return;
  if (view->canBecomeKeyView()) into.push_back(view);
  for (const auto& child : view->subviews()) collectKeyViews(child.get(), into);
}

NSRect inWindow(const NSView* view) { return view->convertRectToView(view->bounds(), nullptr); }

// The rows of the reading order, from the top of the window down: a row
// holds the views whose vertical middle lies within the height of its first
// (topmost) view, so that a check box a pixel lower than its fields stays in
// their row.
struct ReadingRow {
  CGFloat top, bottom;
  // Window y grows upwards, so top is the larger number. For a first view from 100 to 120, one
  // from 97 to 117 has its middle at 107 and joins the row; one from 70 to 90, middle 80, does
  // not.
  bool holds(CGFloat y) const { return y >= bottom && y <= top; }
};

struct ReadingOrder {
  std::vector<ReadingRow> rows;
  std::vector<NSView*> views;  // row after row, each from the left

  explicit ReadingOrder(std::vector<NSView*> candidates) {
    // Topmost first. The stable sort leaves views with equal tops in tree order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const NSView* a, const NSView* b) { return NSMaxY(inWindow(a)) > NSMaxY(inWindow(b)); });
    for (NSView* v : candidates) {
      NSRect r = inWindow(v);
      if (rows.empty() || !rows.back().holds(NSMidY(r))) rows.push_back({NSMaxY(r), NSMinY(r)});
    }
    for (const ReadingRow& row : rows) {
      size_t first = views.size();
      // Rows can overlap when a tall view starts one. rowOf takes the first row that holds the
      // view, so each view is listed once.
      for (NSView* v : candidates)
        if (rowOf(v) == static_cast<double>(&row - rows.data())) views.push_back(v);
      std::stable_sort(views.begin() + static_cast<std::ptrdiff_t>(first), views.end(),
                       [](const NSView* a, const NSView* b) { return NSMinX(inWindow(a)) < NSMinX(inWindow(b)); });
    }
  }

  // The row a view reads in; between two rows (a half) for a view in none.
  double rowOf(const NSView* v) const {
    // With rows from 100 to 120 and from 40 to 60, a middle of 80 has one row above it and gives 1
    // - 0.5 = 0.5, between rows 0 and 1. Above all rows the result is -0.5.
    CGFloat middle = NSMidY(inWindow(v));
    size_t above = 0;
    for (const ReadingRow& row : rows) {
      if (row.holds(middle)) return static_cast<double>(&row - rows.data());
      above += row.bottom > middle;
    }
    return static_cast<double>(above) - 0.5;
  }
  // Pairs compare by row first and by left edge within a row.
  std::pair<double, CGFloat> place(const NSView* v) const { return {rowOf(v), NSMinX(inWindow(v))}; }
};
}  // namespace

// The start is found by its place, not by its index, so a view that is hidden or refuses the focus
// can still be a starting point. With no start, the search gives the first view, or the last when
// going backward.
NSView* NSWindow::keyViewInReadingOrder(const NSView* from, bool forward) const {
  std::vector<NSView*> candidates;
  if (contentView_) collectKeyViews(contentView_.get(), candidates);
  ReadingOrder order(std::move(candidates));
  std::vector<NSView*>& views = order.views;
  if (!forward) std::reverse(views.begin(), views.end());
  if (views.empty()) return nullptr;
  if (!from) return views.front();
  auto place = order.place(from);
  // From place (1, 50) going forward, (1, 80) comes before (2, 10); backward, both the list and
  // the comparison are turned round.
  auto beyond = [&](const NSView* v) { return forward ? place < order.place(v) : order.place(v) < place; };
  for (NSView* v : views)
    if (v != from && beyond(v)) return v;
  // Past the last view the order starts again.
  return views.front() != from ? views.front() : nullptr;
}

// Reached when the window is first responder or a key climbed the chain unhandled. Keys other than
// the two tabs end here.
void NSWindow::keyDown(NSEvent* event) {
  if (event->characters() == std::string(1, NSTabCharacter))
    selectNextKeyView(nullptr);
  else if (event->characters() == std::string(1, NSBackTabCharacter))
    selectPreviousKeyView(nullptr);
}

NSView* NSWindow::hitView(NSPoint location) const { return contentView_ ? contentView_->hitTest(location) : nullptr; }

void NSWindow::sendEvent(NSEvent* event) {
  std::shared_ptr<NSWindow> keep = NSRetain(this);  // a handler may close and release the window
  // Gives null if the view died since the press, and otherwise keeps it alive while its handler
  // runs.
  auto captured = [](std::weak_ptr<NSObject>& slot) { return std::dynamic_pointer_cast<NSView>(slot.lock()); };
  switch (event->type()) {
    case NSLeftMouseDown:
    case NSRightMouseDown: {
      lastMouse_ = event->locationInWindow();
      // Crossings are reported before the press, but after the handler on a release.
      updateTracking(event);
      // Held, because a focus change or the handler itself may remove the view from the tree.
      std::shared_ptr<NSView> view = NSRetain(hitView(event->locationInWindow()));
      (event->type() == NSLeftMouseDown ? leftCapture_ : rightCapture_) =
          view ? view->weak_from_this() : std::weak_ptr<NSObject>();
      // The capture has been cleared by now, so drags after a press on nothing reach no view.
      if (!view) return;
      // The focus moves before the view sees the press. The result is not checked: the view gets
      // its press even if the old responder refuses to resign.
      if (view->acceptsFirstResponder() && firstResponder() != view.get()) makeFirstResponder(view.get());
      if (event->type() == NSLeftMouseDown)
        view->mouseDown(event);
      else
        view->rightMouseDown(event);
      break;
    }
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
      lastMouse_ = event->locationInWindow();
      updateTracking(event);
      // No hit test: the pressed view gets the drags even when the pointer is outside it. Each
      // button has its own capture.
      if (auto view = captured(event->type() == NSLeftMouseDragged ? leftCapture_ : rightCapture_)) {
        if (event->type() == NSLeftMouseDragged)
          view->mouseDragged(event);
        else
          view->rightMouseDragged(event);
      }
      break;
    case NSLeftMouseUp:
    case NSRightMouseUp: {
      lastMouse_ = event->locationInWindow();
      auto& slot = event->type() == NSLeftMouseUp ? leftCapture_ : rightCapture_;
      auto view = captured(slot);
      // Released before the handler runs, so a capture begun by an event sent from inside it is
      // not wiped afterwards.
      slot.reset();
      if (view) {
        if (event->type() == NSLeftMouseUp)
          view->mouseUp(event);
        else
          view->rightMouseUp(event);
      }
      updateTracking(event);
      break;
    }
    case NSMouseMoved:
      lastMouse_ = event->locationInWindow();
      updateTracking(event);
      // Moves go to the first responder, not to the view under the pointer.
      if (acceptsMouseMoved_) firstResponder()->mouseMoved(event);
      break;
    case NSScrollWheel:
      if (NSView* view = hitView(event->locationInWindow())) view->scrollWheel(event);
      break;
    case NSKeyDown:
      firstResponder()->keyDown(event);
      break;
    case NSKeyUp:
      firstResponder()->keyUp(event);
      break;
    // updateTracking calls the owners directly, so there is nothing to route here.
    case NSMouseEntered:
    case NSMouseExited:
      break;
  }
}

NSTrackingRectTag NSWindow::addTrackingRect(NSRect rect, NSResponder* owner, void* userData, bool assumeInside) {
  if (!owner) return 0;
  NSTrackingRectTag tag = nextTag_++;
  // assumeInside is the starting state: if true, the first event outside the rectangle reports an
  // exit; if false, the first one inside reports an entry.
  tracking_.push_back({tag, rect, owner->weak_from_this(), userData, assumeInside});
  return tag;
}

void NSWindow::removeTrackingRect(NSTrackingRectTag tag) {
  tracking_.erase(std::remove_if(tracking_.begin(), tracking_.end(), [&](auto& t) { return t.tag == tag; }),
                  tracking_.end());
}

void NSWindow::updateTracking(NSEvent* event) {
  NSPoint location = event->locationInWindow();
  // Owners may add or remove rectangles while handling a crossing: work on a copy.
  std::vector<TrackingRect> crossings;
  for (auto& t : tracking_) {
    bool inside = NSPointInRect(location, t.rect);
    if (inside != t.inside) {
      // Stored before any owner is called, so an event sent from a handler does not report the
      // same crossing again.
      t.inside = inside;
      crossings.push_back(t);
    }
  }
  for (auto& t : crossings) {
    auto owner = t.owner.lock();
    auto* responder = dynamic_cast<NSResponder*>(owner.get());
    if (!responder) continue;
    // The crossing takes over the location and modifiers of the event that caused it.
    NSEvent::Fields f = event->fields();
    f.type = t.inside ? NSMouseEntered : NSMouseExited;
    f.trackingNumber = t.tag;
    f.userData = t.userData;
    NSEvent crossing(f, this);
    if (t.inside)
      responder->mouseEntered(&crossing);
    else
      responder->mouseExited(&crossing);
  }
}

// Only clears references, with no call to resignFirstResponder. It finds the affected views by
// their superview links, so the subtree must still be joined together.
void NSWindow::viewWillLeave(NSView* view) {
  auto leaving = [&](std::weak_ptr<NSObject>& slot) {
    auto* v = dynamic_cast<NSView*>(slot.lock().get());
    if (v && v->isDescendantOf(view)) slot.reset();
  };
  leaving(firstResponder_);
  leaving(leftCapture_);
  leaving(rightCapture_);
}

void NSWindow::ensureBacking() {
  int w = kv::pixelExtent(frame_.size.width), h = kv::pixelExtent(frame_.size.height);
  // A new bitmap holds nothing of the old picture, so the whole content has to be drawn again.
  if (!backingImage_ || backingImage_->pixelsWide() != w || backingImage_->pixelsHigh() != h) {
    backingImage_ = std::make_shared<NSBitmapImageRep>(w, h);
    needsDisplay_ = true;
    if (contentView_) contentView_->setNeedsDisplay(true);
  }
}

namespace {
// Works in window coordinates and narrows visible on the way down, so dirt that ancestors clip
// away causes no painting. Dirt in a hidden subtree is skipped too; showing that subtree marks its
// superview instead.
void collectDirty(NSView* view, NSRect visible, NSRect& dirty) {
  if (view->isHidden()) return;
  NSRect inWindow = NSIntersectionRect(view->convertRectToView(view->bounds(), nullptr), visible);
  if (NSIsEmptyRect(inWindow)) return;
  if (view->needsDisplay())
    dirty = NSUnionRect(dirty, NSIntersectionRect(view->convertRectToView(view->dirtyRect(), nullptr), inWindow));
  for (auto& child : view->subviews()) collectDirty(child.get(), inWindow, dirty);
}

void clearDirty(NSView* view) {
  view->setNeedsDisplay(false);
  for (auto& child : view->subviews()) clearDirty(child.get());
}
}  // namespace

void NSWindow::displayIfNeeded() {
  // Comes before the flag is tested, because a new bitmap sets it.
  ensureBacking();
  if (!needsDisplay_ || !contentView_) return;
  needsDisplay_ = false;
  NSRect all = NSMakeRect(0, 0, backingImage_->pixelsWide(), backingImage_->pixelsHigh());
  NSRect dirty = NSZeroRect;
  collectDirty(contentView_.get(), all, dirty);
  // Cleared before drawing, so that a view asking for display while it
  // draws is painted in the next pass.
  clearDirty(contentView_.get());
  if (NSIsEmptyRect(dirty)) return;
  // Whole pixels, so that the screen copy covers every touched pixel.
  NSRect pixels = NSIntersectionRect(NSMakeRect(std::floor(dirty.origin.x), std::floor(dirty.origin.y),
                                                std::ceil(NSMaxX(dirty)) - std::floor(dirty.origin.x),
                                                std::ceil(NSMaxY(dirty)) - std::floor(dirty.origin.y)),
                                     all);

  cairo_t* cr = cairo_create(backingImage_->surface());
  // Turns the bitmap's downward rows into the window's upward y.
  cairo_translate(cr, 0, all.size.height);
  cairo_scale(cr, 1, -1);
  // The clip is the rounded area: dirt from x 10.3 to 20.6 repaints 10 to 21.
  cairo_rectangle(cr, pixels.origin.x, pixels.origin.y, pixels.size.width, pixels.size.height);
  cairo_clip(cr);
  auto context = std::make_shared<NSGraphicsContext>(cr);
  cairo_destroy(cr);
  {
    NSGraphicsContextScope scope(context);
    // An opaque content view is taken to cover its area itself; otherwise the background goes
    // beneath it.
    if (!contentView_->isOpaque()) {
      context->saveState();
      background_->setFill();
      NSRectFill(pixels);
      context->restoreState();
    }
    // The views repaint the same whole pixels the background covered: a
    // fractional repaint would leave the edge pixels half background.
    contentView_->renderRect(*context, contentView_->rectFromSuperview(pixels));
    // An opaque window shows no transparency: where a view left its pixels
    // translucent (copied a colour with alpha), the screen shows their
    // premultiplied colour, as if laid over black; the backing holds the
    // same, so that it is what the screen shows.
    if (opaque_) {
      // Black goes under what is there: an opaque pixel stays as it is, while red at half alpha,
      // stored as 0.5, becomes opaque with red 0.5.
      context->saveState();
      NSColor::blackColor()->setFill();
      NSRectFillUsingOperation(pixels, NSCompositeDestinationOver);
      context->restoreState();
    }
  }
  // Cairo must finish its pending drawing before the backend reads the pixels.
  cairo_surface_flush(backingImage_->surface());
  if (backend_ && visible_) backend_->present(backingImage_->surface(), pixels);
}

void NSWindow::display() {
  // Marks the content whole, so that everything is repainted and not just what had changed.
  if (contentView_) contentView_->setNeedsDisplay(true);
  needsDisplay_ = true;
  displayIfNeeded();
}

std::shared_ptr<NSBitmapImageRep> NSWindow::backingImage() const {
  // Makes sure of a bitmap of the right size but paints nothing, so after a resize it has no
  // content until the next display. The caller shares the live bitmap; a later change of pixel
  // size gives the window another one.
  const_cast<NSWindow*>(this)->ensureBacking();
  return backingImage_;
}
