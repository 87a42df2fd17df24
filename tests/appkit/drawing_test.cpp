/*
 * Checks drawing by its result: shapes, images, patterns and text go through the current graphics
 * context into small images, whose pixels are then compared with expected values. paint() carries
 * much of this, locking a fresh image around a callback and handing back the bitmap. The path
 * tests also look at elements, bounds and geometry, with deviation() measuring a flattened curve
 * against the exact cubic. The font test compares measured text widths instead of pixels. Colours
 * are state of the current context, so a callback sets its colour before it fills or strokes.
 */
#include "TestSupport.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace {
// Draws into a fresh transparent image and returns its pixels.
template <class Draw>
std::shared_ptr<NSBitmapImageRep> paint(int w, int h, Draw draw) {
  // The callback must do its drawing while the image has the focus, because that is what makes it
  // the target of the drawing calls. The bitmap is fetched after the focus is given back.
  auto image = std::make_shared<NSImage>(NSMakeSize(w, h));
  image->lockFocus();
  draw();
  image->unlockFocus();
  return image->bitmap();
}

// Largest distance from the true cubic to the polyline, sampled finely.
double deviation(const NSBezierPath& flat, NSPoint p0, NSPoint p1, NSPoint p2, NSPoint p3) {
  // One point per element is enough for moves and lines, whose end point is pts[0]. A curve
  // element would put a control point there, so the result holds for flattened paths alone.
  std::vector<NSPoint> line;
  for (NSInteger i = 0; i < flat.elementCount(); ++i) {
    NSPoint pts[3];
    flat.elementAtIndex(i, pts);
    line.push_back(pts[0]);
  }
  double worst = 0;
  // Takes 2001 samples, t running from 0 to 1 in steps of 0.0005, with both ends included.
  for (int k = 0; k <= 2000; ++k) {
    double t = k / 2000.0, u = 1 - t;
    NSPoint c{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
              u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
    // Starts huge so that a polyline of fewer than two points, which has no segment to measure,
    // reports a huge deviation and fails the caller's limit.
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      NSPoint a = line[i], b = line[i + 1];
      double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      // Projects the sample onto the segment and clamps to its ends. For a = (0,0), b = (10,0), c
      // = (12,3) the quotient is 1.2, s becomes 1 and the distance is hypot(2, 3), about 3.6. A
      // segment of no length would divide by zero, so s stays 0 and the distance to a counts.
      double s = len2 > 0 ? std::clamp(((c.x - a.x) * dx + (c.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(c.x - (a.x + s * dx), c.y - (a.y + s * dy)));
    }
    worst = std::max(worst, best);
  }
  return worst;
}
}  // namespace

TEST(Drawing, RectFillCopiesAndGraphicsStateRestores) {
  auto pixels = paint(10, 10, [] {
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 10, 10));
    NSGraphicsContext::saveGraphicsState();
    NSColor::clearColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 5, 10));  // copy: the clear colour replaces the red
    NSBezierPath::clipRect(NSMakeRect(0, 0, 2, 2));
    NSGraphicsContext::currentContext()->setShouldAntialias(false);
    NSGraphicsContext::restoreGraphicsState();
    // Restored: red fill, no clip, antialiasing back on.
    EXPECT_TRUE(NSGraphicsContext::currentContext()->shouldAntialias());
    // The strip at x = 8 lies outside the 2 by 2 clip set above, so it would stay plain red if the
    // clip outlived the restore.
    NSColor::colorWithDeviceRed(0, 0, 1, 0.5)->setFill();
    NSBezierPath::fillRect(NSMakeRect(8, 0, 2, 10));  // paths draw source-over
  });
  // Column 2 was cleared, column 6 kept the first fill, and column 9 has half-transparent blue
  // over red: 255 * 0.5 = 127.5, rounded to 128, for both red and blue.
  EXPECT_TRUE(near(pixels->pixelAtPoint(2, 5), 0, 0, 0, 0));
  EXPECT_TRUE(near(pixels->pixelAtPoint(6, 5), 255, 0, 0, 255));
  EXPECT_TRUE(near(pixels->pixelAtPoint(9, 5), 128, 0, 128, 255));  // premultiplied mix
}

TEST(Drawing, ImagesCompositeByCopyAndBySourceOverAtAFraction) {
  auto halfBlue = std::make_shared<NSImage>(NSMakeSize(4, 4));
  halfBlue->lockFocus();
  NSColor::colorWithDeviceRed(0, 0, 1, 0.5)->setFill();
  NSRectFill(NSMakeRect(0, 0, 4, 4));
  halfBlue->unlockFocus();

  auto pixels = paint(30, 10, [&] {
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 30, 10));
    // The three copies stand 10 apart and are 4 wide, so each meets untouched red and none
    // overlaps another.
    halfBlue->compositeToPoint(NSMakePoint(0, 0), NSCompositeCopy);
    halfBlue->compositeToPoint(NSMakePoint(10, 0), NSCompositeSourceOver);
    halfBlue->compositeToPoint(NSMakePoint(20, 0), NSCompositeSourceOver, 0.5);
  });
  EXPECT_TRUE(near(pixels->pixelAtPoint(1, 1), 0, 0, 128, 128));     // replaced, alpha kept
  EXPECT_TRUE(near(pixels->pixelAtPoint(11, 1), 128, 0, 128, 255));  // blended
  // The fraction multiplies the colour's own alpha: 0.5 * 0.5 = 0.25. Red keeps 255 * 0.75 = 191
  // and blue gets 255 * 0.25 = 64.
  EXPECT_TRUE(near(pixels->pixelAtPoint(21, 1), 191, 0, 64, 255));   // a quarter of blue
  EXPECT_TRUE(near(pixels->pixelAtPoint(5, 5), 255, 0, 0, 255));     // outside the image

  // Scaled to a rectangle, the image covers it; the row order is kept (not flipped).
  auto split = std::make_shared<NSImage>(NSMakeSize(2, 2));
  split->lockFocus();
  NSColor::greenColor()->setFill();
  NSRectFill(NSMakeRect(0, 1, 2, 1));  // top half green, bottom stays clear
  split->unlockFocus();
  // The zero source rectangle stands for the whole image. Each of its two rows grows to 10, so y =
  // 18 falls in the green half and y = 2 in the clear one, counting from the bottom.
  auto scaled = paint(20, 20, [&] { split->drawInRect(NSMakeRect(0, 0, 20, 20), NSZeroRect, NSCompositeCopy, 1); });
  EXPECT_TRUE(near(scaled->pixelAtPoint(10, 18), 0, 255, 0, 255));
  EXPECT_TRUE(near(scaled->pixelAtPoint(10, 2), 0, 0, 0, 0));
}

TEST(Drawing, ImagesOfNoSizeDrawNothingAndDoNotCrash) {
  // Zero, negative, not a number, and far too large to allocate: each has to be caught before it
  // becomes a pixel count.
  for (NSSize size : {NSMakeSize(0, 0), NSMakeSize(-5, 10), NSMakeSize(NAN, 3), NSMakeSize(1e12, 1e12)}) {
    auto image = std::make_shared<NSImage>(size);
    EXPECT_FALSE(image->isValid());
    // Locking the focus of an invalid image has to remain a balanced pair with unlockFocus(),
    // since paint() below needs a working context afterwards.
    image->lockFocus();
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 10, 10));
    image->unlockFocus();
    auto pixels = paint(4, 4, [&] { image->drawInRect(NSMakeRect(0, 0, 4, 4), NSZeroRect, NSCompositeCopy, 1); });
    EXPECT_TRUE(near(pixels->pixelAt(1, 1), 0, 0, 0, 0));
  }
}

TEST(Drawing, PngImagesLoadByNameFromABundle) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.path / "Contents/Resources");
  auto source = paint(3, 2, [] {
    NSColor::yellowColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 3, 2));
  });
  ASSERT_TRUE(source->writePNGToFile((folder.path / "Contents/Resources/knob.png").string()));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // bundle looks for it.
  std::ofstream(folder.path / "Contents/Resources/broken.png") << "not a png";
  auto bundle = NSBundle::bundleWithPath(folder.path.string());
  ASSERT_TRUE(bundle);
  auto image = bundle->imageForResource("knob");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), NSMakeSize(3, 2));
  EXPECT_TRUE(near(image->bitmap()->pixelAt(2, 1), 255, 255, 0, 255));
  EXPECT_FALSE(bundle->imageForResource("broken"));
  EXPECT_FALSE(bundle->imageForResource("missing"));
  // Joined to the resource folder, this name would lead back to the existing knob.png. A null
  // result therefore shows that the name itself is refused, not that a file was absent.
  EXPECT_FALSE(bundle->imageForResource("../Resources/knob"));
}

TEST(BezierPath, FlatteningStaysWithinTheFlatnessOfTheCurve) {
  NSPoint p0{0, 0}, p1{0, 100}, p2{100, 100}, p3{100, 0};
  auto path = NSBezierPath::bezierPath();
  path->moveToPoint(p0);
  // The end point comes first, then the two control points.
  path->curveToPoint(p3, p1, p2);
  for (double flatness : {0.6, 0.1, 5.0}) {
    path->setFlatness(flatness);
    auto flat = path->bezierPathByFlatteningPath();
    // Element 0 is the move, so the check for lines starts at 1. It also backs up deviation(),
    // which reads one point per element.
    for (NSInteger i = 1; i < flat->elementCount(); ++i) EXPECT_EQ(flat->elementAtIndex(i), NSLineToBezierPathElement);
    EXPECT_LE(deviation(*flat, p0, p1, p2, p3), flatness);
    EXPECT_EQ(flat->currentPoint(), p3);
  }
  // A straight "curve" needs one line.
  auto straight = NSBezierPath::bezierPath();
  straight->moveToPoint({0, 0});
  straight->curveToPoint({3, 0}, {1, 0}, {2, 0});
  // The control points lie on the chord, so the move and a single line describe the curve exactly.
  EXPECT_EQ(straight->bezierPathByFlatteningPath()->elementCount(), 2);
}

TEST(BezierPath, FlatteningEndsOnNotANumberAndHugeCoordinates) {
  const double huge = 1e300;
  for (NSPoint bad : {NSMakePoint(NAN, 0), NSMakePoint(INFINITY, -INFINITY), NSMakePoint(huge, -huge)}) {
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint({0, 0});
    path->curveToPoint({10, 10}, bad, {5, 5});
    auto flat = path->bezierPathByFlatteningPath();
    // Comparisons with NaN are false and huge values overflow, so an error test alone might not
    // end the subdivision. The segment limit bounds it, plus one element for the move.
    EXPECT_LE(flat->elementCount(), 1 + NSBezierPath::kMaxFlatteningSegments);
    // Drawing it is harmless too.
    paint(4, 4, [&] {
      flat->stroke();
      path->fill();
    });
  }
}

TEST(BezierPath, AppendTransformAndStroke) {
  auto path = NSBezierPath::bezierPathWithRect(NSMakeRect(0, 0, 2, 2));
  auto copy = path->copy();
  auto shift = NSAffineTransform::transform();
  shift->translateXBy(10, 5);
  // Transforms the copy in place. If it shared elements with the original, both would move and the
  // joined bounds would not start at (0,0); as it is, (0,0)-(2,2) and (10,5)-(12,7) span 12 by 7.
  copy->transformUsingAffineTransform(*shift);
  path->appendBezierPath(*copy);
  EXPECT_EQ(path->elementCount(), 10);
  EXPECT_EQ(path->controlPointBounds(), NSMakeRect(0, 0, 12, 7));

  auto t = NSAffineTransform::transform();
  t->translateXBy(1, 2);
  t->scaleBy(3);  // applied first, then the translation
  // (1,1) scaled by 3 is (3,3), then moved by (1,2) gives (4,5). The opposite order would give
  // (6,9).
  EXPECT_EQ(t->transformPoint({1, 1}), NSMakePoint(4, 5));
  t->invert();
  NSPoint back = t->transformPoint({4, 5});
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);

  auto line = NSBezierPath::bezierPath();
  line->moveToPoint({0, 5});
  line->lineToPoint({20, 5});
  line->setLineWidth(4);
  line->setLineCapStyle(NSButtLineCapStyle);
  auto pixels = paint(30, 10, [&] {
    NSColor::whiteColor()->setStroke();
    line->stroke();
  });
  // A width of 4 centred on y = 5 covers y from 3 to 7, so 4 is inside and 8 is outside.
  EXPECT_TRUE(near(pixels->pixelAtPoint(10, 4), 255, 255, 255, 255));
  EXPECT_TRUE(near(pixels->pixelAtPoint(10, 8), 0, 0, 0, 0));
  EXPECT_TRUE(near(pixels->pixelAtPoint(25, 4), 0, 0, 0, 0));  // butt cap: nothing past the end
}

TEST(Drawing, PatternColoursStrokeWithTheImage) {
  auto tile = std::make_shared<NSImage>(NSMakeSize(2, 2));
  tile->lockFocus();
  NSColor::redColor()->setFill();
  NSRectFill(NSMakeRect(0, 0, 2, 2));
  tile->unlockFocus();
  auto line = NSBezierPath::bezierPath();
  line->moveToPoint({0, 5});
  line->lineToPoint({10, 5});
  line->setLineWidth(4);
  auto pixels = paint(10, 10, [&] {
    // The tile is red all over, so the expected pixel does not depend on where the pattern's
    // origin lies.
    NSColor::colorWithPatternImage(tile)->setStroke();
    line->stroke();
  });
  EXPECT_TRUE(near(pixels->pixelAtPoint(5, 5), 255, 0, 0, 255));
}

TEST(Drawing, StringsDrawCentredInTheirRectangle) {
  auto style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
  style->setAlignment(NSCenterTextAlignment);
  NSDictionary attributes({{NSFontAttributeName, NSFont::labelFontOfSize(9)},
                           {NSForegroundColorAttributeName, NSColor::whiteColor()},
                           {NSParagraphStyleAttributeName, style}});
  auto pixels = paint(60, 12, [&] { NSString("C").drawInRect(NSMakeRect(0, 0, 60, 12), &attributes); });
  // Starting values beyond both edges: if no pixel is dark enough, maxX stays below minX and the
  // assertion after the loop fails.
  int minX = 60, maxX = -1;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 60; ++x)
      if (pixels->pixelAt(x, y).a > 128) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX, minX);
  // The middle of the inked columns is compared with half of 60. The tolerance leaves room for
  // uneven space beside the glyph.
  EXPECT_NEAR((minX + maxX) / 2.0, 30, 2.5);
  EXPECT_EQ(NSFont::systemFontOfSize(13)->pointSize(), 13);
  EXPECT_FALSE(NSFont::fontWithName("NoSuchFont", 12));
  // Text that is not UTF-8 is drawn with replacements, and later drawing still works.
  auto after = paint(10, 10, [&] {
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The red fill that follows would be
    // missing if the bad text left the context unusable.
    NSString("\xff\xfe").drawInRect(NSMakeRect(0, 0, 10, 10), &attributes);
    NSColor::redColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 10, 10));
  });
  EXPECT_TRUE(near(after->pixelAt(5, 5), 255, 0, 0, 255));
}

TEST(Fonts, TheFacesFontconfigFindsAreTheDejaVuOnesTheirNamesPromise) {
  auto width = [](std::shared_ptr<NSFont> font, const char* text) {
    NSDictionary attributes({{NSFontAttributeName, std::move(font)}});
    return NSString(text).sizeWithAttributes(&attributes).width;
  };
  auto mono = NSFont::fontWithName("Monaco", 12);
  ASSERT_TRUE(mono);
  // Narrow and wide letters have equal widths in a fixed-pitch face alone, so a proportional
  // substitute would fail here.
  EXPECT_DOUBLE_EQ(width(mono, "iiii"), width(mono, "WWWW"));  // a fixed pitch
  EXPECT_LT(width(NSFont::systemFontOfSize(12), "iiii"), width(NSFont::systemFontOfSize(12), "WWWW"));
  EXPECT_GT(width(NSFont::boldSystemFontOfSize(12), "WWWW"), width(NSFont::systemFontOfSize(12), "WWWW"));
}
