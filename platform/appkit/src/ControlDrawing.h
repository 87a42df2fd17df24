#pragma once
// Small drawing helpers shared by the standard controls.
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSParagraphStyle.h>
#include <Foundation/NSGeometry.h>

#include <cairo.h>
#include <cmath>

namespace kv {
cairo_operator_t cairoOperatorFor(NSCompositingOperation op);
// One line of text, vertically centred in the rectangle.
void drawLabel(const std::string& text, NSRect rect, const std::shared_ptr<NSFont>& font,
               const std::shared_ptr<NSColor>& color, NSTextAlignment alignment);
void fillRect(NSRect rect, const std::shared_ptr<NSColor>& color);
void strokeRect(NSRect rect, const std::shared_ptr<NSColor>& color, CGFloat width);
// Whole pixels for a length: at least 1, at most 8192, 1 for NaN.
inline int pixelExtent(double length) {
  return length > 1 ? (length < 8192 ? static_cast<int>(std::ceil(length)) : 8192) : 1;
}
}
