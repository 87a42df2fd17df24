/*
 * Passes unhandled input up the responder chain, builds events and keeps the view tree, with its
 * geometry, dirty areas and key loop. A parent holds its children by shared pointer, while
 * superview_ and window_ are plain back pointers that the attach and detach code must keep right.
 * Changes gather in dirty_ and are reported to the window, which later calls renderRect on its
 * content view, and that recurses into the children. Conversion, hit testing and drawing share one
 * mapping between frame and bounds, so a change to one has to be made in the others.
 */
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>

#include "ControlDrawing.h"

#include <algorithm>
#include <cairo.h>

// An event that a responder does not override climbs to nextResponder(), for a view its superview
// and at last the window. An override that does not call this stops the event; with no next
// responder it is dropped.
void NSResponder::mouseDown(NSEvent* e) {
  if (auto* n = nextResponder()) n->mouseDown(e);
}
void NSResponder::mouseDragged(NSEvent* e) {
  if (auto* n = nextResponder()) n->mouseDragged(e);
}
void NSResponder::mouseUp(NSEvent* e) {
  if (auto* n = nextResponder()) n->mouseUp(e);
}
void NSResponder::rightMouseDown(NSEvent* e) {
  if (auto* n = nextResponder()) n->rightMouseDown(e);
}
void NSResponder::rightMouseDragged(NSEvent* e) {
  if (auto* n = nextResponder()) n->rightMouseDragged(e);
}
void NSResponder::rightMouseUp(NSEvent* e) {
  if (auto* n = nextResponder()) n->rightMouseUp(e);
}
void NSResponder::mouseMoved(NSEvent* e) {
  if (auto* n = nextResponder()) n->mouseMoved(e);
}
// Crossings are delivered straight to the owner of a tracking rectangle, so they do not climb: an
// ancestor would take them for its own.
void NSResponder::mouseEntered(NSEvent*) {}
void NSResponder::mouseExited(NSEvent*) {}
void NSResponder::scrollWheel(NSEvent* e) {
  if (auto* n = nextResponder()) n->scrollWheel(e);
}
void NSResponder::keyDown(NSEvent* e) {
  if (auto* n = nextResponder()) n->keyDown(e);
}
void NSResponder::keyUp(NSEvent* e) {
  if (auto* n = nextResponder()) n->keyUp(e);
}

std::shared_ptr<NSEvent> NSEvent::mouseEvent(NSEventType type, NSPoint location, NSUInteger modifierFlags,
                                             NSInteger clickCount, NSWindow* window, CGFloat deltaX, CGFloat deltaY) {
  Fields f;
  f.type = type;
  f.location = location;
  f.modifierFlags = modifierFlags;
  f.clickCount = clickCount;
  f.deltaX = deltaX;
  f.deltaY = deltaY;
  return std::make_shared<NSEvent>(f, window);
}

std::shared_ptr<NSEvent> NSEvent::scrollEvent(NSPoint location, CGFloat deltaX, CGFloat deltaY,
                                              NSUInteger modifierFlags, NSWindow* window) {
  return mouseEvent(NSScrollWheel, location, modifierFlags, 0, window, deltaX, deltaY);
}

std::shared_ptr<NSEvent> NSEvent::keyEvent(NSEventType type, const std::string& characters, NSUInteger modifierFlags,
                                           NSWindow* window) {
  Fields f;
  f.type = type;
  f.characters = characters;
  f.modifierFlags = modifierFlags;
  return std::make_shared<NSEvent>(f, window);
}

NSView::NSView(NSRect frame) : frame_(frame), bounds_(NSMakeRect(0, 0, frame.size.width, frame.size.height)) {}

NSView::~NSView() {
  // A child held elsewhere can outlive this view, and its plain back pointer would dangle.
  for (auto& child : subviews_) child->superview_ = nullptr;
}

void NSView::setFrame(NSRect frame) {
  NSRect old = frame_;
  frame_ = frame;
  // A resize drops any scale set through the bounds, while a mere move keeps it: a frame 100 wide
  // over bounds 50 wide draws at double size, but after a resize to 200 both are 200 and the scale
  // is 1. The bounds origin stays.
  if (old.size != frame.size) bounds_.size = frame.size;
  frameChanged(old);
}

void NSView::setFrameOrigin(NSPoint origin) { setFrame({origin, frame_.size}); }
void NSView::setFrameSize(NSSize size) { setFrame({frame_.origin, size}); }

void NSView::setBounds(NSRect bounds) {
  bounds_ = bounds;
  setNeedsDisplay(true);
}

void NSView::setBoundsOrigin(NSPoint origin) { setBounds({origin, bounds_.size}); }

void NSView::frameChanged(NSRect old) {
  if (superview_ && old != frame_) {
    // The old place is repainted as well, since what lay beneath the view is uncovered there.
    superview_->setNeedsDisplayInRect(old);
    superview_->setNeedsDisplayInRect(frame_);
  }
  setNeedsDisplay(true);
}

// A view counts as its own descendant; addSubview needs this to refuse a view added to itself.
bool NSView::isDescendantOf(const NSView* view) const {
  for (const NSView* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

void NSView::addSubview(std::shared_ptr<NSView> view) { addSubview(std::move(view), NSWindowAbove, nullptr); }

void NSView::addSubview(std::shared_ptr<NSView> view, NSWindowOrderingMode place, NSView* relativeTo) {
  // A view cannot hold itself or one of its ancestors.
  if (!view || isDescendantOf(view.get())) return;
  NSView* newParent = this;
  if (view->superview_ == newParent) {
    // A view that is already a child is only reordered. It never leaves the window, so it keeps
    // the first responder role and any mouse capture.
    auto here = std::find(subviews_.begin(), subviews_.end(), view);
    subviews_.erase(here);
  } else {
    if (view->superview_) view->removeFromSuperview();
    view->superview_ = newParent;
  }
  // Looked up after the removal above, which shifts positions. If relativeTo is null or no child
  // of this view, NSWindowBelow puts the view first, at the back, and any other mode puts it last,
  // in front.
  auto anchor = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == relativeTo; });
  auto at = subviews_.end();
  if (anchor != subviews_.end())
    at = place == NSWindowBelow ? anchor : anchor + 1;
  else if (place == NSWindowBelow)
    at = subviews_.begin();
  NSView* added = view.get();
  subviews_.insert(at, std::move(view));
  if (added->window_ != window_) added->setWindowRecursively(window_);
  added->setNeedsDisplay(true);
}

void NSView::removeFromSuperview() {
  if (!superview_) return;
  std::shared_ptr<NSView> keep = NSRetain(this);  // the superview may hold the last reference
  superview_->setNeedsDisplayInRect(frame_);
  // Done while the view is still linked, so the window hooks can still see its superview.
  if (window_) setWindowRecursively(nullptr);
  detachFromSuperview();
}

// Needs a superview. The erase comes last because it may drop the last reference to this view,
// unless the caller holds one.
void NSView::detachFromSuperview() {
  auto& siblings = superview_->subviews_;
  auto here = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == this; });
  superview_ = nullptr;
  if (here != siblings.end()) siblings.erase(here);
}

// viewWillMoveToWindow runs with the old window_ still set, viewDidMoveToWindow with the new one,
// after the children have had theirs. In between, the old window forgets the view as first
// responder or capture.
void NSView::setWindowRecursively(NSWindow* window) {
  if (window_ == window) return;
  viewWillMoveToWindow(window);
  if (window_) window_->viewWillLeave(this);
  window_ = window;
  // Children first see the new window too before anyone is told.
  std::vector<std::shared_ptr<NSView>> children = subviews_;
  for (auto& child : children) child->setWindowRecursively(window);
  if (window) setNeedsDisplay(true);
  viewDidMoveToWindow();
}

void NSView::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  if (superview_) superview_->setNeedsDisplayInRect(frame_);
  // The window drops focus and captures inside the hidden subtree without asking the views to
  // resign; showing the view again does not restore them.
  if (hidden && window_) window_->viewWillLeave(this);
}

bool NSView::isHiddenOrHasHiddenAncestor() const {
  for (const NSView* v = this; v; v = v->superview_)
    if (v->hidden_) return true;
  return false;
}

// Maps bounds to frame. With frame origin (10, 20), size 100 by 100, and bounds origin (0, 5),
// size 50 by 50, the point (10, 15) becomes (10 + 10 * 2, 20 + 10 * 2) = (30, 40). An empty bounds
// side uses scale 1 to avoid dividing by zero.
NSPoint NSView::toSuperview(NSPoint p) const {
  double sx = bounds_.size.width != 0 ? frame_.size.width / bounds_.size.width : 1;
  double sy = bounds_.size.height != 0 ? frame_.size.height / bounds_.size.height : 1;
  return {frame_.origin.x + (p.x - bounds_.origin.x) * sx, frame_.origin.y + (p.y - bounds_.origin.y) * sy};
}

NSPoint NSView::fromSuperview(NSPoint p) const {
  double sx = frame_.size.width != 0 ? bounds_.size.width / frame_.size.width : 1;
  double sy = frame_.size.height != 0 ? bounds_.size.height / frame_.size.height : 1;
  return {bounds_.origin.x + (p.x - frame_.origin.x) * sx, bounds_.origin.y + (p.y - frame_.origin.y) * sy};
}

NSRect NSView::rectToSuperview(NSRect r) const {
  // Two opposite corners are enough, as the mapping has no rotation; min and abs keep the size
  // positive if a scale is negative.
  NSPoint a = toSuperview(r.origin), b = toSuperview({NSMaxX(r), NSMaxY(r)});
  return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

NSRect NSView::rectFromSuperview(NSRect r) const {
  NSPoint a = fromSuperview(r.origin), b = fromSuperview({NSMaxX(r), NSMaxY(r)});
  return NSMakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

namespace {
// Views from the top of the tree down to v.
std::vector<const NSView*> chain(const NSView* v) {
  // The links only lead upwards, but converting down must start at the root, hence the reversal.
  std::vector<const NSView*> views;
  for (; v; v = v->superview()) views.push_back(v);
  std::reverse(views.begin(), views.end());
  return views;
}
}  // namespace

// A null fromView means that the point is already in base coordinates, those around the root
// view's frame. For a content view these are the window's. Both views must be in one tree for the
// result to mean anything.
NSPoint NSView::convertPoint(NSPoint point, const NSView* fromView) const {
  // Up from the other view to the base coordinates, then down to this one.
  for (const NSView* v = fromView; v; v = v->superview_) point = v->toSuperview(point);
  for (const NSView* v : chain(this)) point = v->fromSuperview(point);
  return point;
}

NSPoint NSView::convertPointToView(NSPoint point, const NSView* toView) const {
  for (const NSView* v = this; v; v = v->superview_) point = v->toSuperview(point);
  if (toView)
    for (const NSView* v : chain(toView)) point = v->fromSuperview(point);
  return point;
}

NSRect NSView::convertRect(NSRect rect, const NSView* fromView) const {
  for (const NSView* v = fromView; v; v = v->superview_) rect = v->rectToSuperview(rect);
  for (const NSView* v : chain(this)) rect = v->rectFromSuperview(rect);
  return rect;
}

NSRect NSView::convertRectToView(NSRect rect, const NSView* toView) const {
  for (const NSView* v = this; v; v = v->superview_) rect = v->rectToSuperview(rect);
  if (toView)
    for (const NSView* v : chain(toView)) rect = v->rectFromSuperview(rect);
  return rect;
}

// The point is in the superview's coordinates, like frame_. Children are tried last to first,
// because the last is drawn on top. A miss on the frame rules out the whole subtree, which matches
// the clipping in renderRect.
NSView* NSView::hitTest(NSPoint pointInSuperview) {
  if (hidden_ || !NSPointInRect(pointInSuperview, frame_)) return nullptr;
  NSPoint local = fromSuperview(pointInSuperview);
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if (NSView* hit = (*it)->hitTest(local)) return hit;
  return this;
}

void NSView::drawRect(NSRect) {}

void NSView::setNeedsDisplay(bool needs) {
  if (needs)
    setNeedsDisplayInRect(bounds_);
  else
    dirty_ = NSZeroRect;
}

void NSView::setNeedsDisplayInRect(NSRect rect) {
  // One rectangle holds all the dirt, so distant spots join: 10 by 10 corners at (0, 0) and (90,
  // 90) of a 100 by 100 view mark it whole.
  dirty_ = NSUnionRect(dirty_, NSIntersectionRect(rect, bounds_));
  if (window_ && !NSIsEmptyRect(dirty_)) window_->viewNeedsDisplay();
}

void NSView::display() {
  setNeedsDisplay(true);
  displayIfNeeded();
}

void NSView::displayIfNeeded() {
  if (window_) window_->displayIfNeeded();
}

// Expects rect in this view's bounds coordinates and the context already transformed to them. The
// clip and whatever drawRect changes are undone before the children draw over the result.
void NSView::renderRect(NSGraphicsContext& context, NSRect rect) {
  rect = NSIntersectionRect(rect, bounds_);
  if (hidden_ || NSIsEmptyRect(rect)) return;
  cairo_t* cr = context.cairo();
  context.saveState();
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  drawRect(rect);
  context.restoreState();
  std::vector<std::shared_ptr<NSView>> children = subviews_;  // drawing may rearrange the tree
  for (auto& child : children) {
    // A view drawn earlier may have hidden or moved this child; the copied list only keeps it
    // alive.
    if (child->hidden_ || child->superview_ != this) continue;
    NSRect childRect = child->rectFromSuperview(NSIntersectionRect(rect, child->frame_));
    if (NSIsEmptyRect(childRect)) continue;
    context.saveState();
    // Cairo applies the last transform first: subtract the bounds origin, scale, add the frame
    // origin, just as toSuperview does.
    cairo_translate(cr, child->frame_.origin.x, child->frame_.origin.y);
    if (child->bounds_.size.width > 0 && child->bounds_.size.height > 0)
      cairo_scale(cr, child->frame_.size.width / child->bounds_.size.width,
                  child->frame_.size.height / child->bounds_.size.height);
    cairo_translate(cr, -child->bounds_.origin.x, -child->bounds_.origin.y);
    child->renderRect(context, childRect);
    context.restoreState();
  }
}

std::shared_ptr<NSBitmapImageRep> NSView::bitmapImageRepForCachingDisplayInRect(NSRect rect) const {
  return std::make_shared<NSBitmapImageRep>(kv::pixelExtent(rect.size.width), kv::pixelExtent(rect.size.height));
}

void NSView::cacheDisplayInRect(NSRect rect, NSBitmapImageRep& rep) {
  cairo_t* cr = cairo_create(rep.surface());
  // Starts from transparent pixels, or old content of the bitmap would show through.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Bitmap rows run down while view coordinates run up: in a bitmap 100 high, y 0 lands at 100 and
  // y 100 at 0. The last translation brings the corner of rect to the origin.
  cairo_translate(cr, 0, rep.pixelsHigh());
  cairo_scale(cr, 1, -1);
  cairo_translate(cr, -rect.origin.x, -rect.origin.y);
  auto context = std::make_shared<NSGraphicsContext>(cr);
  cairo_destroy(cr);
  NSGraphicsContextScope scope(context);
  renderRect(*context, rect);
  cairo_surface_flush(rep.surface());
}

NSTrackingRectTag NSView::addTrackingRect(NSRect rect, NSResponder* owner, void* userData, bool assumeInside) {
  if (!window_) return 0;
  // The rectangle is converted once, to window coordinates, so it does not follow a view that
  // moves or scrolls later; the caller has to remove it and add it again.
  return window_->addTrackingRect(convertRectToView(rect, nullptr), owner, userData, assumeInside);
}

void NSView::removeTrackingRect(NSTrackingRectTag tag) {
  if (window_) window_->removeTrackingRect(tag);
}

void NSView::setNextKeyView(NSView* next) {
  // Links are weak both ways, so a closed loop of views keeps none of them alive.
  nextKeyView_ = next ? next->weak_from_this() : std::weak_ptr<NSObject>();
  if (next) next->previousKeyView_ = weak_from_this();
}

NSView* NSView::nextKeyView() const { return static_cast<NSView*>(nextKeyView_.lock().get()); }
NSView* NSView::previousKeyView() const { return static_cast<NSView*>(previousKeyView_.lock().get()); }

NSView* NSView::validKeyView(bool forward) const {
  // A window that recalculates its loop follows its reading order only.
  if (window_ && window_->autorecalculatesKeyViewLoop()) return window_->keyViewInReadingOrder(this, forward);
  // Bounded walk: a loop of views that all refuse ends where it started.
  const NSView* last = this;
  NSView* v = forward ? nextKeyView() : previousKeyView();
  // The step limit ends a walk caught in a loop that does not pass through this view, such as A to
  // B to C and back to B.
  for (int steps = 0; v && v != this && steps < 10000; ++steps) {
    if (v->canBecomeKeyView()) return v;
    last = v;
    v = forward ? v->nextKeyView() : v->previousKeyView();
  }
  // A view left here means the walk came round or hit the limit without finding a taker. Null
  // means the links ran out at last.
  if (v) return nullptr;
  // Where the links end, the window's reading order goes on.
  return window_ ? window_->keyViewInReadingOrder(last, forward) : nullptr;
}

NSResponder* NSView::nextResponder() const {
  if (superview_) return superview_;
  if (window_ && window_->contentView().get() == this) return window_;
  return nullptr;
}

void NSView::keyDown(NSEvent* event) {
  // Only a lone tab character moves the focus; other keys climb the responder chain.
  if (window_ && event->characters() == std::string(1, NSTabCharacter)) {
    window_->selectNextKeyView(this);
    return;
  }
  if (window_ && event->characters() == std::string(1, NSBackTabCharacter)) {
    window_->selectPreviousKeyView(this);
    return;
  }
  NSResponder::keyDown(event);
}
