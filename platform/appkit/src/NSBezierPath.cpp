/*
 * Builds paths as a list of move, line, curve and close elements, and paints or clips with them
 * through cairo. The append calls all go through moveToPoint, lineToPoint, curveToPoint and
 * closePath, which keep the current point and the subpath start in step with the list. fill,
 * stroke and addClip replay the list into the current graphics context on each call, replacing the
 * path cairo held there. Colour and compositing come from that context; winding, width, caps and
 * joins come from the path.
 */
#include <AppKit/NSAffineTransform.h>
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>

#include "ControlDrawing.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace {
// Saves the cairo state and sets the colour and the compositing operation a
// fill or a stroke paints with; the caller adds the path and restores.
cairo_t* beginPainting(NSGraphicsContext& context, const NSColor& color) {
  cairo_t* cr = context.cairo();
  // The save comes before the colour and operator are set, so that the caller's cairo_restore
  // undoes both; without that restore they would leak into later drawing.
  cairo_save(cr);
  color.applyAsSource(context);
  cairo_set_operator(cr, kv::cairoOperatorFor(context.compositingOperation()));
  return cr;
}

// Control-point distance of a quarter ellipse drawn as one cubic.
constexpr CGFloat kKappa = 0.5522847498307936;
}  // namespace

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPath() { return std::make_shared<NSBezierPath>(); }

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathWithRect(NSRect rect) {
  auto path = bezierPath();
  path->appendBezierPathWithRect(rect);
  return path;
}

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathWithOvalInRect(NSRect rect) {
  auto path = bezierPath();
  path->appendBezierPathWithOvalInRect(rect);
  return path;
}

// Takes the current point and subpath start along with the elements, so building can go on from
// the copy. bezierPathByFlatteningPath relies on this to carry over the drawing settings, so a new
// setting has to be added here too.
std::shared_ptr<NSBezierPath> NSBezierPath::copy() const {
  auto path = bezierPath();
  path->elements_ = elements_;
  path->current_ = current_;
  path->subpathStart_ = subpathStart_;
  path->lineWidth_ = lineWidth_;
  path->cap_ = cap_;
  path->join_ = join_;
  path->winding_ = winding_;
  path->flatness_ = flatness_;
  return path;
}

void NSBezierPath::moveToPoint(NSPoint p) {
  // All three slots get the point, because transformUsingAffineTransform runs over every slot of
  // every element.
  elements_.push_back({NSMoveToBezierPathElement, {p, p, p}});
  current_ = subpathStart_ = p;
}

void NSBezierPath::lineToPoint(NSPoint p) {
  // A line or curve needs a starting point, so an empty path first gets a move to the current
  // point: after removeAllPoints, a line to (5, 5) stores a move to (0, 0) and then the line.
  if (elements_.empty()) moveToPoint(current_);
  elements_.push_back({NSLineToBezierPathElement, {p, p, p}});
  current_ = p;
}

void NSBezierPath::curveToPoint(NSPoint end, NSPoint control1, NSPoint control2) {
  if (elements_.empty()) moveToPoint(current_);
  // Stored with the end point last, although the parameter list has it first; appendBezierPath,
  // the flattening and addToCairo all depend on this slot order.
  elements_.push_back({NSCurveToBezierPathElement, {control1, control2, end}});
  current_ = end;
}

void NSBezierPath::relativeMoveToPoint(NSPoint d) { moveToPoint({current_.x + d.x, current_.y + d.y}); }
void NSBezierPath::relativeLineToPoint(NSPoint d) { lineToPoint({current_.x + d.x, current_.y + d.y}); }

void NSBezierPath::closePath() {
  if (elements_.empty()) return;
  elements_.push_back({NSClosePathBezierPathElement, {subpathStart_, subpathStart_, subpathStart_}});
  // Drawing continues from the subpath's start, so a line added after a close needs no move of its
  // own.
  current_ = subpathStart_;
}

// Replays the elements through the building calls so that the current point and subpath start
// follow. The loop runs over a copy because appending to the vector being iterated could
// reallocate it.
void NSBezierPath::appendBezierPath(const NSBezierPath& path) {
  std::vector<Element> theirs = path.elements_;  // the path may be this one
  for (const Element& e : theirs) {
    switch (e.type) {
      case NSMoveToBezierPathElement:
        moveToPoint(e.points[0]);
        break;
      case NSLineToBezierPathElement:
        lineToPoint(e.points[0]);
        break;
      case NSCurveToBezierPathElement:
        curveToPoint(e.points[2], e.points[0], e.points[1]);
        break;
      case NSClosePathBezierPathElement:
        closePath();
        break;
    }
  }
}

void NSBezierPath::appendBezierPathWithRect(NSRect r) {
  moveToPoint(r.origin);
  lineToPoint({NSMaxX(r), NSMinY(r)});
  lineToPoint({NSMaxX(r), NSMaxY(r)});
  lineToPoint({NSMinX(r), NSMaxY(r)});
  closePath();
}

// Four cubics, from the rightmost point through the maximum y, the left and the minimum y: the
// same turning direction as the rectangle, so a nested pair adds up under the non-zero rule. For a
// width of 100, rx is 50 and kx about 27.6.
void NSBezierPath::appendBezierPathWithOvalInRect(NSRect r) {
  CGFloat cx = NSMidX(r), cy = NSMidY(r), rx = r.size.width / 2, ry = r.size.height / 2;
  CGFloat kx = rx * kKappa, ky = ry * kKappa;
  moveToPoint({cx + rx, cy});
  curveToPoint({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  curveToPoint({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  curveToPoint({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  curveToPoint({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  closePath();
}

void NSBezierPath::removeAllPoints() {
  elements_.clear();
  current_ = subpathStart_ = NSZeroPoint;
}

// An index out of range answers a move to the zero point. A non-null array needs room for three
// points, since a curve fills three; other elements write only the first.
NSBezierPathElement NSBezierPath::elementAtIndex(NSInteger index, NSPoint* points) const {
  if (index < 0 || index >= elementCount()) {
    if (points) points[0] = NSZeroPoint;
    return NSMoveToBezierPathElement;
  }
  const Element& e = elements_[static_cast<size_t>(index)];
  if (points) {
    points[0] = e.points[0];
    if (e.type == NSCurveToBezierPathElement) {
      points[1] = e.points[1];
      points[2] = e.points[2];
    }
  }
  return e.type;
}

NSRect NSBezierPath::controlPointBounds() const {
  bool any = false;
  CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Element& e : elements_) {
    // A close adds nothing, as its point repeats the subpath's start. Curves count their control
    // points, so the result can exceed the drawn shape: from (0, 0) to (10, 0) with controls (0,
    // 10) and (10, 10) the height is 10, though the curve peaks at 7.5.
    int count = e.type == NSCurveToBezierPathElement ? 3 : (e.type == NSClosePathBezierPathElement ? 0 : 1);
    for (int i = 0; i < count; ++i) {
      NSPoint p = e.points[static_cast<size_t>(i)];
      if (!any) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        any = true;
      }
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  return any ? NSMakeRect(x0, y0, x1 - x0, y1 - y0) : NSZeroRect;
}

void NSBezierPath::transformUsingAffineTransform(const NSAffineTransform& transform) {
  for (Element& e : elements_)
    for (NSPoint& p : e.points) p = transform.transformPoint(p);
  // The current point and subpath start move too, so that later lines and closes join the
  // transformed elements.
  current_ = transform.transformPoint(current_);
  subpathStart_ = transform.transformPoint(subpathStart_);
}

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathByFlatteningPath() const {
  auto flat = copy();
  flat->elements_.clear();
  // The lower limit keeps the division below finite, and also replaces a flatness that is NaN.
  CGFloat tolerance = flatness_ > 0.01 ? flatness_ : 0.01;
  // Elements store no starting point, so this tracks where the next curve begins.
  NSPoint from{};
  for (const Element& e : elements_) {
    switch (e.type) {
      case NSMoveToBezierPathElement:
        flat->moveToPoint(e.points[0]);
        from = e.points[0];
        break;
      case NSLineToBezierPathElement:
        flat->lineToPoint(e.points[0]);
        from = e.points[0];
        break;
      case NSClosePathBezierPathElement:
        flat->closePath();
        from = flat->current_;
        break;
      case NSCurveToBezierPathElement: {
        const NSPoint p0 = from, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
        // A cubic cut into n equal steps of t stays within
        // 3/4 * max(|p0 - 2 p1 + p2|, |p1 - 2 p2 + p3|) / n^2 of its chords.
        CGFloat ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
        CGFloat bx = p1.x - 2 * p2.x + p3.x, by = p1.y - 2 * p2.y + p3.y;
        CGFloat dd = std::max(std::hypot(ax, ay), std::hypot(bx, by));
        // The bound solved for n. For (0, 0), (0, 10), (10, 10), (10, 0) dd is about 14.14; with a
        // tolerance of 0.6 this gives about 4.2, hence 5 segments.
        CGFloat wanted = std::sqrt(0.75 * dd / tolerance);
        // One segment is the minimum. The cap is tested before the cast because converting a
        // double beyond the range of int is undefined; an infinite value gets the cap.
        int n = 1;
        if (wanted > 1)  // false for NaN
          n = wanted >= kMaxFlatteningSegments ? kMaxFlatteningSegments : static_cast<int>(std::ceil(wanted));
        for (int i = 1; i <= n; ++i) {
          CGFloat t = static_cast<CGFloat>(i) / n, u = 1 - t;
          if (i == n) {
            flat->lineToPoint(p3);
            break;
          }
          CGFloat w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
          flat->lineToPoint(
              {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
        }
        from = p3;
        break;
      }
    }
  }
  return flat;
}

// Needs a current context; fill, stroke and addClip check for one before calling.
void NSBezierPath::addToCairo() const {
  // cairo works in 24.8 fixed point: coordinates beyond it are clamped, and an
  // element with a coordinate that is not a number is left out.
  auto clamp = [](CGFloat v) { return std::clamp(v, -8.0e6, 8.0e6); };
  auto usable = [](const NSPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  cairo_t* cr = NSGraphicsContext::currentContext()->cairo();
  cairo_new_path(cr);
  // Set after an element is left out: the next usable one becomes a move to its end point, so no
  // line bridges the gap. Move (0, 0), line (NaN, 5), line (10, 0), line (10, 10) draws only from
  // (10, 0) to (10, 10).
  bool broken = false;
  for (const Element& e : elements_) {
    if (e.type == NSClosePathBezierPathElement) {
      if (!broken) cairo_close_path(cr);
      continue;
    }
    size_t last = e.type == NSCurveToBezierPathElement ? 2 : 0;
    if (!usable(e.points[0]) || !usable(e.points[last]) || (last == 2 && !usable(e.points[1]))) {
      broken = true;
      continue;
    }
    const NSPoint& p = e.points[last];
    if (e.type == NSMoveToBezierPathElement || broken) {
      cairo_move_to(cr, clamp(p.x), clamp(p.y));
      broken = false;
    } else if (e.type == NSLineToBezierPathElement) {
      cairo_line_to(cr, clamp(p.x), clamp(p.y));
    } else {
      cairo_curve_to(cr, clamp(e.points[0].x), clamp(e.points[0].y), clamp(e.points[1].x), clamp(e.points[1].y),
                     clamp(p.x), clamp(p.y));
    }
  }
}

void NSBezierPath::fill() const {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context || elements_.empty()) return;
  cairo_t* cr = beginPainting(*context, *context->fillColor());
  addToCairo();
  cairo_set_fill_rule(cr, winding_ == NSEvenOddWindingRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {
// Measures the width along both user axes in device pixels, and both must be below 1: a width of
// 0.4 is thin at a scale of 2 (0.8) but not at 3 (1.2).
bool thinnerThanAPixel(cairo_t* cr, CGFloat width) {
  double wx = width, wy = 0, hx = 0, hy = width;
  cairo_user_to_device_distance(cr, &wx, &wy);
  cairo_user_to_device_distance(cr, &hx, &hy);
  return std::hypot(wx, wy) < 1 && std::hypot(hx, hy) < 1;
}

// Replaces the current path by its flattened copy in device space, every
// point moved to the centre of the pixel it lies in, and strokes it one
// pixel wide: each part of the line then covers exactly the pixels nearest
// to it, whatever its width and offset were.
void strokeHairline(cairo_t* cr) {
  // The path is copied and the matrix read before either is reset. The identity matrix stays in
  // force until the caller's cairo_restore.
  cairo_path_t* path = cairo_copy_path_flat(cr);
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  cairo_new_path(cr);
  cairo_identity_matrix(cr);
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& header = path->data[i];
    if (header.header.type == CAIRO_PATH_CLOSE_PATH) {
      cairo_close_path(cr);
      continue;
    }
    // Only moves and lines get here, each with one point after its header: the copy is flat, and a
    // close, which has no point, was handled above.
    double x = path->data[i + 1].point.x, y = path->data[i + 1].point.y;
    cairo_matrix_transform_point(&toDevice, &x, &y);
    // Both 3.2 and 3.9 become 3.5, so a one-pixel band around a vertical line covers exactly 3 to
    // 4.
    x = std::floor(x) + 0.5;
    y = std::floor(y) + 0.5;
    if (header.header.type == CAIRO_PATH_MOVE_TO)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_path_destroy(path);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}
}  // namespace

void NSBezierPath::stroke() const {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context || elements_.empty()) return;
  cairo_t* cr = beginPainting(*context, *context->strokeColor());
  addToCairo();
  CGFloat width = lineWidth_ > 0 ? lineWidth_ : 0.1;  // width 0 draws the thinnest line
  // Without antialiasing cairo paints only the pixels whose centres a line's
  // band covers, so a line thinner than a pixel may vanish; it is drawn one
  // pixel wide instead, as Quartz draws it.
  if (!context->shouldAntialias() && thinnerThanAPixel(cr, width)) {
    strokeHairline(cr);
    cairo_restore(cr);
    return;
  }
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap_ == NSRoundLineCapStyle    ? CAIRO_LINE_CAP_ROUND
                         : cap_ == NSSquareLineCapStyle ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, join_ == NSRoundLineJoinStyle   ? CAIRO_LINE_JOIN_ROUND
                          : join_ == NSBevelLineJoinStyle ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Narrows the clip already in force, and nothing is saved here, so it lasts until the caller
// restores the graphics state. Unlike fill and stroke, an empty path is not skipped: it clips
// everything away.
void NSBezierPath::addClip() const {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context) return;
  addToCairo();
  cairo_clip(context->cairo());
}

void NSBezierPath::fillRect(NSRect rect) { bezierPathWithRect(rect)->fill(); }
void NSBezierPath::strokeRect(NSRect rect) { bezierPathWithRect(rect)->stroke(); }
void NSBezierPath::strokeLineFromPoint(NSPoint from, NSPoint to) {
  auto path = bezierPath();
  path->moveToPoint(from);
  path->lineToPoint(to);
  path->stroke();
}
void NSBezierPath::clipRect(NSRect rect) { bezierPathWithRect(rect)->addClip(); }
