#pragma once
// What a drawn editor view shows, for the tests that look at its pixels.
#include <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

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

// The drawing is of the background image's size and shows the image at the points given.
inline void expect_background_at(const NSBitmapImageRep& drawn, const std::string& image_file,
                                 std::initializer_list<NSPoint> points) {
  auto image = NSImage::imageWithContentsOfFile(image_file);
  ASSERT_TRUE(image);
  auto background = image->bitmap();
  ASSERT_EQ(background->pixelsWide(), drawn.pixelsWide());
  ASSERT_EQ(background->pixelsHigh(), drawn.pixelsHigh());
  for (NSPoint at : points)
    EXPECT_EQ(drawn.pixelAtPoint(int(at.x), int(at.y)), background->pixelAtPoint(int(at.x), int(at.y)))
        << at.x << "," << at.y;
}
