/*
 * Draws label text, filled rectangles and outlines for controls in the current graphics context.
 * The rectangle helpers set their colour between a save and a restore, so the caller's state
 * survives.
 */
#include "ControlDrawing.h"

#include <AppKit/NSBezierPath.h>
#include <AppKit/NSGraphicsContext.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>

namespace kv {

void drawLabel(const std::string& text, NSRect rect, const std::shared_ptr<NSFont>& font,
               const std::shared_ptr<NSColor>& color, NSTextAlignment alignment) {
  auto style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
  style->setAlignment(alignment);
  NSDictionary attributes(
      {{NSFontAttributeName, font}, {NSForegroundColorAttributeName, color}, {NSParagraphStyleAttributeName, style}});
  CGFloat lineHeight = font->ascender() - font->descender();
  // Centres the line: in a rectangle from y 0 to 30, a line height of 20 puts the top at 25 and
  // the bottom at 5.
  CGFloat top = NSMidY(rect) + lineHeight / 2;
  NSRect line = NSMakeRect(rect.origin.x, top - lineHeight, rect.size.width, lineHeight);
  NSString(text).drawInRect(NSIntersectionRect(line, rect), &attributes);
}

void fillRect(NSRect rect, const std::shared_ptr<NSColor>& color) {
  NSGraphicsContext::saveGraphicsState();
  color->setFill();
  NSBezierPath::fillRect(rect);
  NSGraphicsContext::restoreGraphicsState();
}

void strokeRect(NSRect rect, const std::shared_ptr<NSColor>& color, CGFloat width) {
  NSGraphicsContext::saveGraphicsState();
  color->setStroke();
  // A stroke straddles its path, so insetting by half the width keeps the outline inside the
  // rectangle.
  auto path = NSBezierPath::bezierPathWithRect(NSInsetRect(rect, width / 2, width / 2));
  path->setLineWidth(width);
  path->stroke();
  NSGraphicsContext::restoreGraphicsState();
}

}  // namespace kv
