#pragma once
// What a drawn editor view shows, for the tests that look at its pixels.
#include <AppKit/AppKit.h>

#include <memory>

inline std::shared_ptr<NSBitmapImageRep> draw(NSView& view) {
  auto pixels = view.bitmapImageRepForCachingDisplayInRect(view.bounds());
  view.cacheDisplayInRect(view.bounds(), *pixels);
  return pixels;
}

// Whether any pixel within 2 px of a point differs between two drawings.
inline bool differs_near(const NSBitmapImageRep& a, const NSBitmapImageRep& b, NSPoint at) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (a.pixelAtPoint(int(at.x) + dx, int(at.y) + dy) != b.pixelAtPoint(int(at.x) + dx, int(at.y) + dy)) return true;
  return false;
}
