#pragma once
// Paths of lines and cubic curves, filled or stroked in the current context.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>
#include <array>
#include <vector>

class NSAffineTransform;

enum NSBezierPathElement {
  NSMoveToBezierPathElement,
  NSLineToBezierPathElement,
  NSCurveToBezierPathElement,
  NSClosePathBezierPathElement
};
enum NSLineCapStyle { NSButtLineCapStyle = 0, NSRoundLineCapStyle = 1, NSSquareLineCapStyle = 2 };
enum NSLineJoinStyle { NSMiterLineJoinStyle = 0, NSRoundLineJoinStyle = 1, NSBevelLineJoinStyle = 2 };
enum NSWindingRule { NSNonZeroWindingRule = 0, NSEvenOddWindingRule = 1 };

class NSBezierPath : public NSObject {
 public:
  NSBezierPath() = default;
  static std::shared_ptr<NSBezierPath> bezierPath();
  static std::shared_ptr<NSBezierPath> bezierPathWithRect(NSRect rect);
  static std::shared_ptr<NSBezierPath> bezierPathWithOvalInRect(NSRect rect);
  std::shared_ptr<NSBezierPath> copy() const;

  void moveToPoint(NSPoint p);
  void lineToPoint(NSPoint p);
  void curveToPoint(NSPoint end, NSPoint control1, NSPoint control2);
  void relativeMoveToPoint(NSPoint d);
  void relativeLineToPoint(NSPoint d);
  void closePath();
  void appendBezierPath(const NSBezierPath& path);
  void appendBezierPathWithRect(NSRect rect);
  void appendBezierPathWithOvalInRect(NSRect rect);
  void removeAllPoints();

  bool isEmpty() const { return elements_.empty(); }
  NSPoint currentPoint() const { return current_; }
  NSInteger elementCount() const { return static_cast<NSInteger>(elements_.size()); }
  // The element's type; its points (one, or three for a curve: control 1,
  // control 2, end) go to points when given. Out of range: a move to (0, 0).
  NSBezierPathElement elementAtIndex(NSInteger index, NSPoint* points = nullptr) const;
  // The box of every point, control points included.
  NSRect controlPointBounds() const;
  NSRect bounds() const { return controlPointBounds(); }

  CGFloat lineWidth() const { return lineWidth_; }
  void setLineWidth(CGFloat width) { lineWidth_ = width; }
  NSLineCapStyle lineCapStyle() const { return cap_; }
  void setLineCapStyle(NSLineCapStyle cap) { cap_ = cap; }
  NSLineJoinStyle lineJoinStyle() const { return join_; }
  void setLineJoinStyle(NSLineJoinStyle join) { join_ = join; }
  NSWindingRule windingRule() const { return winding_; }
  void setWindingRule(NSWindingRule rule) { winding_ = rule; }
  CGFloat flatness() const { return flatness_; }
  void setFlatness(CGFloat flatness) { flatness_ = flatness; }

  void transformUsingAffineTransform(const NSAffineTransform& transform);
  // The same path with every curve replaced by lines that stay within the
  // flatness of it. Subdivision is bounded, so NaN or huge coordinates end
  // in a finite path.
  std::shared_ptr<NSBezierPath> bezierPathByFlatteningPath() const;

  void fill() const;
  void stroke() const;
  // Intersects the current clip with the path.
  void addClip() const;

  static void fillRect(NSRect rect);
  static void strokeRect(NSRect rect);
  static void strokeLineFromPoint(NSPoint from, NSPoint to);
  static void clipRect(NSRect rect);

  // The most segments one curve is flattened into.
  static constexpr int kMaxFlatteningSegments = 1024;

 private:
  struct Element {
    NSBezierPathElement type;
    std::array<NSPoint, 3> points;
  };
  void addToCairo() const;

  std::vector<Element> elements_;
  NSPoint current_;
  NSPoint subpathStart_;
  CGFloat lineWidth_ = 1.0;
  NSLineCapStyle cap_ = NSButtLineCapStyle;
  NSLineJoinStyle join_ = NSMiterLineJoinStyle;
  NSWindingRule winding_ = NSNonZeroWindingRule;
  CGFloat flatness_ = 0.6;
};
