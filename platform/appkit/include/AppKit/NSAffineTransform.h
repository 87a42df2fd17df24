#pragma once
// 2-D affine transforms: p' = (m11 x + m21 y + tX, m12 x + m22 y + tY).
// translate, scale and rotate apply before the existing transform.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

struct NSAffineTransformStruct {
  CGFloat m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
};

class NSAffineTransform : public NSObject {
 public:
  NSAffineTransform() = default;
  explicit NSAffineTransform(NSAffineTransformStruct m) : m_(m) {}
  static std::shared_ptr<NSAffineTransform> transform();

  void translateXBy(CGFloat dx, CGFloat dy);
  void scaleBy(CGFloat s) { scaleXBy(s, s); }
  void scaleXBy(CGFloat sx, CGFloat sy);
  void rotateByDegrees(CGFloat degrees);
  void rotateByRadians(CGFloat radians);
  // Applies other after this transform.
  void appendTransform(const NSAffineTransform& other);
  // Applies other before this transform.
  void prependTransform(const NSAffineTransform& other);
  // Leaves a singular transform unchanged.
  void invert();
  NSPoint transformPoint(NSPoint p) const;
  NSSize transformSize(NSSize s) const;
  NSAffineTransformStruct transformStruct() const { return m_; }
  void setTransformStruct(NSAffineTransformStruct m) { m_ = m; }
  // Applies the transform to the current context's user space.
  void concat() const;

 private:
  NSAffineTransformStruct m_;
};
