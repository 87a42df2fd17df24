/*
 * Builds colour values, either four components or a repeating image, and loads them into cairo as
 * the paint source. The colorWith... factories for components clamp their input to 0..1, while the
 * named colours pass constants straight to rgb(). Setting a colour only records it on the current
 * graphics context; it reaches cairo later, when drawing code calls applyAsSource().
 */
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSImage.h>

#include <cairo.h>

namespace {
std::shared_ptr<NSColor> rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1.0) {
  return std::make_shared<NSColor>(r, g, b, a);
}
// Clamps to 0..1, so 1.5 becomes 1 and -0.2 becomes 0. The comparisons are ordered so that NaN
// fails both.
CGFloat unit(CGFloat v) { return v > 1 ? 1 : (v > 0 ? v : 0); }  // NaN becomes 0
}  // namespace

std::shared_ptr<NSColor> NSColor::colorWithDeviceRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  return rgb(unit(r), unit(g), unit(b), unit(a));
}
std::shared_ptr<NSColor> NSColor::colorWithCalibratedRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  return colorWithDeviceRed(r, g, b, a);
}
std::shared_ptr<NSColor> NSColor::colorWithDeviceWhite(CGFloat w, CGFloat a) { return colorWithDeviceRed(w, w, w, a); }
std::shared_ptr<NSColor> NSColor::colorWithCalibratedWhite(CGFloat w, CGFloat a) { return colorWithDeviceWhite(w, a); }
// A null image gives a null colour, so callers must check the result before using it.
std::shared_ptr<NSColor> NSColor::colorWithPatternImage(std::shared_ptr<NSImage> image) {
  return image ? std::make_shared<NSColor>(std::move(image)) : nullptr;
}
std::shared_ptr<NSColor> NSColor::clearColor() { return rgb(0, 0, 0, 0); }
std::shared_ptr<NSColor> NSColor::blackColor() { return rgb(0, 0, 0); }
std::shared_ptr<NSColor> NSColor::whiteColor() { return rgb(1, 1, 1); }
std::shared_ptr<NSColor> NSColor::grayColor() { return rgb(0.5, 0.5, 0.5); }
std::shared_ptr<NSColor> NSColor::lightGrayColor() { return rgb(2.0 / 3, 2.0 / 3, 2.0 / 3); }
std::shared_ptr<NSColor> NSColor::darkGrayColor() { return rgb(1.0 / 3, 1.0 / 3, 1.0 / 3); }
std::shared_ptr<NSColor> NSColor::redColor() { return rgb(1, 0, 0); }
std::shared_ptr<NSColor> NSColor::greenColor() { return rgb(0, 1, 0); }
std::shared_ptr<NSColor> NSColor::blueColor() { return rgb(0, 0, 1); }
std::shared_ptr<NSColor> NSColor::yellowColor() { return rgb(1, 1, 0); }
std::shared_ptr<NSColor> NSColor::orangeColor() { return rgb(1, 0.5, 0); }
std::shared_ptr<NSColor> NSColor::cyanColor() { return rgb(0, 1, 1); }
std::shared_ptr<NSColor> NSColor::magentaColor() { return rgb(1, 0, 1); }
std::shared_ptr<NSColor> NSColor::windowBackgroundColor() { return rgb(0.93, 0.93, 0.93); }
std::shared_ptr<NSColor> NSColor::controlColor() { return rgb(1, 1, 1); }
std::shared_ptr<NSColor> NSColor::controlTextColor() { return rgb(0, 0, 0); }
std::shared_ptr<NSColor> NSColor::textBackgroundColor() { return rgb(1, 1, 1); }
std::shared_ptr<NSColor> NSColor::selectedTextBackgroundColor() { return rgb(0.7, 0.83, 1.0); }

// Works on a new object, so holders of this colour see no change. The pattern image itself is
// shared with the copy, not duplicated.
std::shared_ptr<NSColor> NSColor::colorWithAlphaComponent(CGFloat alpha) const {
  auto color = pattern_ ? std::make_shared<NSColor>(pattern_) : rgb(r_, g_, b_);
  color->a_ = unit(alpha);
  return color;
}

// Components are compared exactly, and patterns by object identity: two colours made from one
// NSImage match, but two separately loaded copies of the same picture do not. A null or foreign
// object fails the cast and compares unequal.
bool NSColor::isEqual(const NSObject* other) const {
  auto* color = dynamic_cast<const NSColor*>(other);
  return color && color->r_ == r_ && color->g_ == g_ && color->b_ == b_ && color->a_ == a_ &&
         color->pattern_ == pattern_;
}

void NSColor::set() {
  setFill();
  setStroke();
}

void NSColor::setFill() {
  // Without a current context the call does nothing. The context gets an owning reference, so the
  // colour outlives the caller's own pointer.
  if (auto* context = NSGraphicsContext::currentContext()) context->setFillColor(NSRetain(this));
}

void NSColor::setStroke() {
  if (auto* context = NSGraphicsContext::currentContext()) context->setStrokeColor(NSRetain(this));
}

void NSColor::applyAsSource(NSGraphicsContext& context) const {
  cairo_t* cr = context.cairo();
  if (!pattern_ || !pattern_->surface()) {
    // A pattern whose image has no pixels paints fully transparent instead of falling back to the
    // colour components.
    cairo_set_source_rgba(cr, r_, g_, b_, pattern_ ? 0.0 : a_);
    return;
  }
  // The tile is laid in device space, so it stays put as paths move.
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pattern_->surface());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  // A pattern matrix maps user space to pattern space. Using the current transform here makes
  // pattern space equal device pixels, so scaling or flipping of the context does not affect the
  // tile.
  cairo_pattern_set_matrix(pattern, &ctm);
  cairo_set_source(cr, pattern);
  // cairo_set_source took its own reference, so this only gives up ours.
  cairo_pattern_destroy(pattern);
}
