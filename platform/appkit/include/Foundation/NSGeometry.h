/*
 * Provides the value types and the pure rectangle arithmetic that layout and drawing build on. A
 * rectangle is stored as origin and size, and the edge functions derive the far sides from these.
 * The combining functions work on edges and turn the result back into origin and size.
 */
#pragma once
// Points, sizes and rectangles in doubles; y grows upwards.
#include <algorithm>
#include <cmath>

using CGFloat = double;

struct NSPoint {
  CGFloat x = 0, y = 0;
  bool operator==(const NSPoint&) const = default;
};
struct NSSize {
  CGFloat width = 0, height = 0;
  bool operator==(const NSSize&) const = default;
};
struct NSRect {
  NSPoint origin;
  NSSize size;
  bool operator==(const NSRect&) const = default;
};

constexpr NSPoint NSZeroPoint{};
constexpr NSSize NSZeroSize{};
constexpr NSRect NSZeroRect{};

inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return {x, y}; }
inline NSSize NSMakeSize(CGFloat w, CGFloat h) { return {w, h}; }
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
inline CGFloat NSMinX(NSRect r) { return r.origin.x; }
inline CGFloat NSMinY(NSRect r) { return r.origin.y; }
inline CGFloat NSMaxX(NSRect r) { return r.origin.x + r.size.width; }
inline CGFloat NSMaxY(NSRect r) { return r.origin.y + r.size.height; }
inline CGFloat NSMidX(NSRect r) { return r.origin.x + r.size.width / 2; }
inline CGFloat NSMidY(NSRect r) { return r.origin.y + r.size.height / 2; }
inline CGFloat NSWidth(NSRect r) { return r.size.width; }
inline CGFloat NSHeight(NSRect r) { return r.size.height; }
// Empty also when a side is not a number.
inline bool NSIsEmptyRect(NSRect r) { return !(r.size.width > 0 && r.size.height > 0); }
// Half open: a rectangle from x 0 with width 10 holds 0 but not 10, so two rectangles sharing an
// edge do not both claim a point on it.
inline bool NSPointInRect(NSPoint p, NSRect r) {
  return p.x >= NSMinX(r) && p.x < NSMaxX(r) && p.y >= NSMinY(r) && p.y < NSMaxY(r);
}
// Each side moves inwards, so the size shrinks by twice the inset: width 10 with dx 2 becomes 6. A
// dx above half the width gives a negative width, which NSIsEmptyRect reports as empty.
inline NSRect NSInsetRect(NSRect r, CGFloat dx, CGFloat dy) {
  return NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}
inline NSRect NSOffsetRect(NSRect r, CGFloat dx, CGFloat dy) {
  return NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}
inline NSRect NSIntersectionRect(NSRect a, NSRect b) {
  CGFloat x0 = std::max(NSMinX(a), NSMinX(b)), y0 = std::max(NSMinY(a), NSMinY(b));
  CGFloat x1 = std::min(NSMaxX(a), NSMaxX(b)), y1 = std::min(NSMaxY(a), NSMaxY(b));
  // Rectangles that only touch have x1 equal to x0 and yield the zero rectangle, not a zero-width
  // one at the shared edge.
  if (!(x1 > x0 && y1 > y0)) return NSZeroRect;
  return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}
inline bool NSIntersectsRect(NSRect a, NSRect b) { return !NSIsEmptyRect(NSIntersectionRect(a, b)); }
inline NSRect NSUnionRect(NSRect a, NSRect b) {
  // An empty rectangle adds nothing; otherwise a zero rectangle would stretch the union to the
  // origin.
  if (NSIsEmptyRect(a)) return b;
  if (NSIsEmptyRect(b)) return a;
  CGFloat x0 = std::min(NSMinX(a), NSMinX(b)), y0 = std::min(NSMinY(a), NSMinY(b));
  CGFloat x1 = std::max(NSMaxX(a), NSMaxX(b)), y1 = std::max(NSMaxY(a), NSMaxY(b));
  return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}
inline bool NSContainsRect(NSRect outer, NSRect inner) {
  // Shared edges count as inside, so a non-empty rectangle contains itself.
  return !NSIsEmptyRect(inner) && NSMinX(inner) >= NSMinX(outer) && NSMinY(inner) >= NSMinY(outer) &&
         NSMaxX(inner) <= NSMaxX(outer) && NSMaxY(inner) <= NSMaxY(outer);
}
