/*
 * Builds and applies 2D affine transforms held as six numbers. Translating, scaling and rotating
 * multiply on the left of the stored matrix, so the newest operation acts on a point first. The
 * result is applied to points and sizes directly, or to the current cairo context by concat.
 */
#include <AppKit/NSAffineTransform.h>
#include <AppKit/NSGraphicsContext.h>

#include <cairo.h>
#include <cmath>

namespace {
// a then b: p * a * b in row-vector form.
NSAffineTransformStruct multiply(const NSAffineTransformStruct& a, const NSAffineTransformStruct& b) {
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,      a.m21 * b.m11 + a.m22 * b.m21,
          a.m21 * b.m12 + a.m22 * b.m22, a.tX * b.m11 + a.tY * b.m21 + b.tX, a.tX * b.m12 + a.tY * b.m22 + b.tY};
}
}  // namespace

std::shared_ptr<NSAffineTransform> NSAffineTransform::transform() { return std::make_shared<NSAffineTransform>(); }

// After scaling by 2, translating by 10 stores tX 20: x 1 maps to (1 + 10) * 2 = 22.
void NSAffineTransform::translateXBy(CGFloat dx, CGFloat dy) { m_ = multiply({1, 0, 0, 1, dx, dy}, m_); }
void NSAffineTransform::scaleXBy(CGFloat sx, CGFloat sy) { m_ = multiply({sx, 0, 0, sy, 0, 0}, m_); }
void NSAffineTransform::rotateByDegrees(CGFloat degrees) { rotateByRadians(degrees * M_PI / 180.0); }
void NSAffineTransform::rotateByRadians(CGFloat radians) {
  CGFloat c = std::cos(radians), s = std::sin(radians);
  m_ = multiply({c, s, -s, c, 0, 0}, m_);
}
void NSAffineTransform::appendTransform(const NSAffineTransform& other) { m_ = multiply(m_, other.m_); }
void NSAffineTransform::prependTransform(const NSAffineTransform& other) { m_ = multiply(other.m_, m_); }

void NSAffineTransform::invert() {
  CGFloat det = m_.m11 * m_.m22 - m_.m12 * m_.m21;
  // A matrix without a usable inverse is left unchanged, and the caller gets no signal.
  if (det == 0 || !std::isfinite(det)) return;
  NSAffineTransformStruct r;
  r.m11 = m_.m22 / det;
  r.m12 = -m_.m12 / det;
  r.m21 = -m_.m21 / det;
  r.m22 = m_.m11 / det;
  // Uses the already inverted linear part: scale 2 with tX 20 gives m11 0.5 and tX -10, taking 22
  // back to 1.
  r.tX = -(m_.tX * r.m11 + m_.tY * r.m21);
  r.tY = -(m_.tX * r.m12 + m_.tY * r.m22);
  m_ = r;
}

NSPoint NSAffineTransform::transformPoint(NSPoint p) const {
  return {p.x * m_.m11 + p.y * m_.m21 + m_.tX, p.x * m_.m12 + p.y * m_.m22 + m_.tY};
}

// Leaves out the translation, since a size has no position; rotation can make a side negative.
NSSize NSAffineTransform::transformSize(NSSize s) const {
  return {s.width * m_.m11 + s.height * m_.m21, s.width * m_.m12 + s.height * m_.m22};
}

void NSAffineTransform::concat() const {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context) return;
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m_.m11, m_.m12, m_.m21, m_.m22, m_.tX, m_.tY);
  // Cairo applies the new matrix before the context's existing one, the same order as
  // prependTransform.
  cairo_transform(context->cairo(), &matrix);
}
