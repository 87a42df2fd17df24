/*
 * Holds one colour value that drawing code selects through the current graphics context. An object
 * carries either four components or a shared image, chosen by the constructor, and no method here
 * replaces them afterwards, so views, fonts of state and contexts can share one object by
 * shared_ptr. Calling set, setFill or setStroke selects the colour in the context, and
 * applyAsSource hands it to cairo.
 */
#pragma once
// Device RGB colours with alpha, and pattern colours that tile an image.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

class NSImage;
class NSGraphicsContext;

class NSColor : public NSObject {
 public:
  // Stores the components as given; values outside 0 to 1 are not clamped here.
  NSColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a) : r_(r), g_(g), b_(b), a_(a) {}
  // Red, green and blue keep their initial 0, so through the component getters a pattern colour
  // reads as (0, 0, 0, 1), the same as opaque black. Check patternImage() first to tell the two
  // apart.
  explicit NSColor(std::shared_ptr<NSImage> pattern) : a_(1), pattern_(std::move(pattern)) {}

  static std::shared_ptr<NSColor> colorWithDeviceRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
  static std::shared_ptr<NSColor> colorWithCalibratedRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
  static std::shared_ptr<NSColor> colorWithDeviceWhite(CGFloat white, CGFloat a);
  static std::shared_ptr<NSColor> colorWithCalibratedWhite(CGFloat white, CGFloat a);
  static std::shared_ptr<NSColor> colorWithPatternImage(std::shared_ptr<NSImage> image);
  static std::shared_ptr<NSColor> clearColor();
  static std::shared_ptr<NSColor> blackColor();
  static std::shared_ptr<NSColor> whiteColor();
  static std::shared_ptr<NSColor> grayColor();
  static std::shared_ptr<NSColor> lightGrayColor();
  static std::shared_ptr<NSColor> darkGrayColor();
  static std::shared_ptr<NSColor> redColor();
  static std::shared_ptr<NSColor> greenColor();
  static std::shared_ptr<NSColor> blueColor();
  static std::shared_ptr<NSColor> yellowColor();
  static std::shared_ptr<NSColor> orangeColor();
  static std::shared_ptr<NSColor> cyanColor();
  static std::shared_ptr<NSColor> magentaColor();
  static std::shared_ptr<NSColor> windowBackgroundColor();
  static std::shared_ptr<NSColor> controlColor();
  static std::shared_ptr<NSColor> controlTextColor();
  static std::shared_ptr<NSColor> textBackgroundColor();
  static std::shared_ptr<NSColor> selectedTextBackgroundColor();

  std::shared_ptr<NSColor> colorWithAlphaComponent(CGFloat alpha) const;
  CGFloat redComponent() const { return r_; }
  CGFloat greenComponent() const { return g_; }
  CGFloat blueComponent() const { return b_; }
  CGFloat alphaComponent() const { return a_; }
  // Null for a colour made from components. The pointer is borrowed, so keep the colour alive
  // while using it.
  NSImage* patternImage() const { return pattern_.get(); }
  bool isEqual(const NSObject* other) const override;

  // Makes this the fill and stroke colour (or one of them) of the current context.
  void set();
  void setFill();
  void setStroke();
  // Internal: makes this colour the cairo source of a context.
  void applyAsSource(NSGraphicsContext& context) const;

 private:
  CGFloat r_ = 0, g_ = 0, b_ = 0, a_ = 0;
  std::shared_ptr<NSImage> pattern_;
};
