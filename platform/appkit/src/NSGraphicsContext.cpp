/*
 * Keeps a stack of drawing contexts per thread and provides the basic rectangle operations on
 * whichever is on top. Each context wraps a cairo context and a parallel stack of states holding
 * colours and settings that cairo does not track itself. Saves and restores must move both stacks
 * together. The rectangle functions do nothing when no context is current.
 */
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>

#include "ControlDrawing.h"

#include <cairo.h>

namespace {
// Being thread local, it needs no lock, but a context pushed on one thread is not current on
// another.
thread_local std::vector<std::shared_ptr<NSGraphicsContext>> contextStack;
}

cairo_operator_t kv::cairoOperatorFor(NSCompositingOperation op) {
  switch (op) {
    case NSCompositeClear:
      return CAIRO_OPERATOR_CLEAR;
    case NSCompositeCopy:
      return CAIRO_OPERATOR_SOURCE;
    case NSCompositeSourceOver:
      return CAIRO_OPERATOR_OVER;
    case NSCompositeSourceIn:
      return CAIRO_OPERATOR_IN;
    case NSCompositeSourceOut:
      return CAIRO_OPERATOR_OUT;
    case NSCompositeSourceAtop:
      return CAIRO_OPERATOR_ATOP;
    case NSCompositeDestinationOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case NSCompositeDestinationIn:
      return CAIRO_OPERATOR_DEST_IN;
    case NSCompositeDestinationOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case NSCompositeDestinationAtop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case NSCompositeXOR:
      return CAIRO_OPERATOR_XOR;
    case NSCompositePlusDarker:
      return CAIRO_OPERATOR_DARKEN;
    case NSCompositePlusLighter:
      return CAIRO_OPERATOR_ADD;
  }
  // Reached only by a value outside the listed enumerators.
  return CAIRO_OPERATOR_OVER;
}

// Takes its own cairo reference, so the creator may release its own afterwards. The base state
// pushed here is never popped, which keeps state_.back() valid.
NSGraphicsContext::NSGraphicsContext(cairo_t* cairo) : cairo_(cairo_reference(cairo)) {
  state_.push_back(State{NSColor::blackColor(), NSColor::blackColor(), true, NSCompositeSourceOver});
}

NSGraphicsContext::~NSGraphicsContext() { cairo_destroy(cairo_); }

// The pointer is borrowed from the stack: popContext() may destroy the context, so do not keep it
// beyond that.
NSGraphicsContext* NSGraphicsContext::currentContext() {
  return contextStack.empty() ? nullptr : contextStack.back().get();
}

void NSGraphicsContext::pushContext(std::shared_ptr<NSGraphicsContext> context) {
  contextStack.push_back(std::move(context));
}

void NSGraphicsContext::popContext() {
  if (!contextStack.empty()) contextStack.pop_back();
}

void NSGraphicsContext::saveGraphicsState() {
  if (auto* context = currentContext()) context->saveState();
}

void NSGraphicsContext::restoreGraphicsState() {
  if (auto* context = currentContext()) context->restoreState();
}

void NSGraphicsContext::saveState() {
  cairo_save(cairo_);
  // Copies the top entry, so the new level starts with the current colours and settings.
  state_.push_back(state_.back());
}

void NSGraphicsContext::restoreState() {
  // An unbalanced restore is ignored rather than corrupting the base state.
  if (state_.size() < 2) return;
  state_.pop_back();
  cairo_restore(cairo_);
}

void NSGraphicsContext::setShouldAntialias(bool on) {
  state_.back().antialias = on;
  // Cairo saves its antialias setting with its own state, so restoreState() brings back both this
  // and the recorded flag.
  cairo_set_antialias(cairo_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Completes pending drawing so that the surface's pixels can be read directly.
void NSGraphicsContext::flushGraphics() { cairo_surface_flush(cairo_get_target(cairo_)); }

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation) {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context || NSIsEmptyRect(rect)) return;
  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // The fill colour is only recorded in the context, so it is loaded into cairo here. The
  // surrounding save and restore keeps this source and operator from leaking into later drawing.
  context->fillColor()->applyAsSource(*context);
  cairo_set_operator(cr, kv::cairoOperatorFor(operation));
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Copy replaces pixels, alpha included, so filling with clearColor() erases the rectangle where
// source-over would leave it unchanged.
void NSRectFill(NSRect rect) { NSRectFillUsingOperation(rect, NSCompositeCopy); }

void NSFrameRect(NSRect rect) {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context || NSIsEmptyRect(rect)) return;
  // A one-unit frame just inside the rectangle, painted like a fill.
  NSRectFillUsingOperation(NSMakeRect(rect.origin.x, rect.origin.y, rect.size.width, 1), NSCompositeSourceOver);
  // The far edges start one unit inside the maximum: for a rectangle from y 10 to 30 this strip
  // covers 29 to 30.
  NSRectFillUsingOperation(NSMakeRect(rect.origin.x, NSMaxY(rect) - 1, rect.size.width, 1), NSCompositeSourceOver);
  NSRectFillUsingOperation(NSMakeRect(rect.origin.x, rect.origin.y, 1, rect.size.height), NSCompositeSourceOver);
  NSRectFillUsingOperation(NSMakeRect(NSMaxX(rect) - 1, rect.origin.y, 1, rect.size.height), NSCompositeSourceOver);
}

// Clips intersect, so this can only narrow the drawing area; widening it again takes a
// restoreState(). An empty rectangle is not skipped: it shuts out all later drawing.
void NSRectClip(NSRect rect) {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context) return;
  cairo_rectangle(context->cairo(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(context->cairo());
}
