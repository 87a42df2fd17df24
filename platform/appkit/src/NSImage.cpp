/*
 * Holds images as cairo pixel surfaces and handles loading them, drawing into them and drawing
 * them elsewhere. Images have a size in user units that may differ from their pixel dimensions,
 * and their space is y up while pixel rows run from the top; lockFocus() and drawInRect() each
 * convert between the two. An image may have no surface, in which case drawing it does nothing.
 * Copies to and from bitmaps duplicate the pixels.
 */
#include <AppKit/NSImage.h>
#include <Foundation/NSBundle.h>

#include "ControlDrawing.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {
// The largest side we allocate pixels for (a quarter of a gigabyte at most).
constexpr CGFloat kMaxSide = 8192;

// NaN fails these comparisons, so it is rejected along with zero, negative and oversized sides.
bool usableSize(NSSize size) {
  return size.width > 0 && size.height > 0 && size.width <= kMaxSide && size.height <= kMaxSide;
}

// Cairo reports failure through an error surface, not a null pointer; this turns it into null so
// callers have one simple test. New pixels start out transparent.
cairo_surface_t* newSurface(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Replaces the pixels of one surface by those of another, from the top left.
void copyPixels(cairo_surface_t* from, cairo_surface_t* to) {
  cairo_t* cr = cairo_create(to);
  cairo_set_source_surface(cr, from, 0, 0);
  // The source operator overwrites alpha as well; the default would blend with what is already
  // there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}
}  // namespace

NSImage::NSImage(NSSize size) : size_(size) {
  // Fractional sizes round up to whole pixels while size_ keeps the exact value: a width of 10.5
  // gets 11 pixels. An unusable size gets no pixels.
  if (usableSize(size))
    surface_ = newSurface(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
}

// Takes over the caller's reference to the surface, which the destructor releases.
NSImage::NSImage(cairo_surface_t* surface, NSSize size) : surface_(surface), size_(size) {}

NSImage::~NSImage() {
  if (surface_) cairo_surface_destroy(surface_);
}

std::shared_ptr<NSImage> NSImage::imageWithContentsOfFile(const std::string& path) {
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
    // Even an error surface is destroyed, so every path out of here releases what was loaded.
    cairo_surface_destroy(loaded);
    return nullptr;
  }
  int w = cairo_image_surface_get_width(loaded), h = cairo_image_surface_get_height(loaded);
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    cairo_surface_destroy(loaded);
    return nullptr;
  }
  // Keep every image in one pixel format so compositing treats them alike.
  cairo_surface_t* surface = newSurface(w, h);
  if (!surface) {
    cairo_surface_destroy(loaded);
    return nullptr;
  }
  copyPixels(loaded, surface);
  cairo_surface_destroy(loaded);
  return std::shared_ptr<NSImage>(new NSImage(surface, NSMakeSize(w, h)));
}

std::shared_ptr<NSImage> NSImage::imageWithBitmap(const NSBitmapImageRep& rep) {
  int w = rep.pixelsWide(), h = rep.pixelsHigh();
  cairo_surface_t* surface = newSurface(w, h);
  if (!surface) return nullptr;
  copyPixels(rep.surface(), surface);
  return std::shared_ptr<NSImage>(new NSImage(surface, NSMakeSize(w, h)));
}

std::shared_ptr<NSImage> NSImage::imageNamed(const std::string& name) {
  static std::map<std::string, std::shared_ptr<NSImage>> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  auto image = NSBundle::mainBundle()->imageForResource(name);
  // Only hits are cached, so a name that was not found is looked up again next time. Callers share
  // one object per name, and drawing into it shows for all of them.
  if (image) cache[name] = image;
  return image;
}

// Makes a context for this image current until the matching unlockFocus(), which pops whatever is
// on top, so the calls must nest properly.
void NSImage::lockFocus() {
  cairo_surface_t* target = surface_;
  bool scratch = false;
  if (!target) {
    // Drawing into an image without pixels goes nowhere, harmlessly.
    target = newSurface(1, 1);
    scratch = true;
  }
  cairo_t* cr = cairo_create(target);
  if (!scratch) {
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    // Puts the origin at the bottom left with y up and scales units to pixels. For a height of 20
    // units on 40 pixels, y 0 maps to 40, the bottom edge, and y 20 to 0.
    cairo_translate(cr, 0, h);
    cairo_scale(cr, w / size_.width, -h / size_.height);
  } else {
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
  }
  auto context = std::make_shared<NSGraphicsContext>(cr);
  // The NSGraphicsContext holds its own cairo reference, and cairo holds the target surface, so
  // both local references can be dropped here.
  cairo_destroy(cr);
  if (scratch) cairo_surface_destroy(target);
  NSGraphicsContext::pushContext(std::move(context));
}

void NSImage::unlockFocus() {
  if (auto* context = NSGraphicsContext::currentContext()) cairo_surface_flush(cairo_get_target(context->cairo()));
  NSGraphicsContext::popContext();
}

void NSImage::drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation op, CGFloat fraction) const {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context || !surface_ || NSIsEmptyRect(rect) || !(size_.width > 0 && size_.height > 0)) return;
  // An empty source rectangle means the whole image.
  if (NSIsEmptyRect(fromRect)) fromRect = NSMakeRect(0, 0, size_.width, size_.height);
  if (!(fraction > 0)) fraction = 0;
  fraction = std::min<CGFloat>(fraction, 1);

  // Pattern space is the image's pixels, row 0 at the top; the image's own
  // space is unflipped and measured in its size.
  double kx = cairo_image_surface_get_width(surface_) / size_.width;
  double ky = cairo_image_surface_get_height(surface_) / size_.height;
  double sx = fromRect.size.width / rect.size.width, sy = fromRect.size.height / rect.size.height;
  cairo_matrix_t toPixels;
  // A point maps to its offset in rect, scaled by sx and sy, plus the fromRect origin, then to
  // pixels with y flipped. Take a 100 by 50 image with 200 by 100 pixels, drawn whole into 50 by
  // 25 at (10, 20): kx, ky, sx and sy are all 2. The lower left (10, 20) gives x 40 - 40 = 0 and y
  // -80 + 180 = 100, the bottom edge; the upper left (10, 45) gives y 0.
  cairo_matrix_init(&toPixels, kx * sx, 0, 0, -ky * sy, kx * (fromRect.origin.x - rect.origin.x * sx),
                    ky * (size_.height - fromRect.origin.y + rect.origin.y * sy));
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface_);
  cairo_pattern_set_matrix(pattern, &toPixels);
  // Repeats the edge pixels outward, so smoothing during scaling does not blend the borders with
  // transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // The paint calls below cover the whole clip, so without this the padded edges would spread over
  // the entire target.
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  // Painting with alpha under the source operator would mix in the old pixels, leaving half of
  // them at a fraction of 0.5. Fading into a separate group first lets the final paint replace
  // them completely.
  if (op == NSCompositeCopy) {
    // Copy replaces the destination by the source at the fraction's opacity.
    cairo_push_group(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, fraction);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  } else {
    cairo_set_source(cr, pattern);
    cairo_set_operator(cr, kv::cairoOperatorFor(op));
    cairo_paint_with_alpha(cr, fraction);
  }
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
}

void NSImage::drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation op, CGFloat fraction) const {
  // The target takes the size of the source area, so the image is drawn unscaled in user units.
  NSSize drawn = NSIsEmptyRect(fromRect) ? size_ : fromRect.size;
  drawInRect(NSMakeRect(point.x, point.y, drawn.width, drawn.height), fromRect, op, fraction);
}

void NSImage::compositeToPoint(NSPoint point, NSCompositingOperation op, CGFloat fraction) const {
  drawAtPoint(point, NSZeroRect, op, fraction);
}

std::shared_ptr<NSBitmapImageRep> NSImage::bitmap() const {
  if (!surface_) return nullptr;
  auto rep = std::make_shared<NSBitmapImageRep>(cairo_image_surface_get_width(surface_),
                                                cairo_image_surface_get_height(surface_));
  copyPixels(surface_, rep->surface());
  return rep;
}

// Sides are clamped to 1..8192, so pixelsWide() and pixelsHigh() can differ from the request: 0
// becomes 1.
NSBitmapImageRep::NSBitmapImageRep(int w, int h)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::clamp(w, 1, 8192), std::clamp(h, 1, 8192))) {}

NSBitmapImageRep::NSBitmapImageRep(cairo_surface_t* surface) : surface_(surface) {}

NSBitmapImageRep::~NSBitmapImageRep() { cairo_surface_destroy(surface_); }

int NSBitmapImageRep::pixelsWide() const { return cairo_image_surface_get_width(surface_); }
int NSBitmapImageRep::pixelsHigh() const { return cairo_image_surface_get_height(surface_); }

// Row 0 is the top. Coordinates outside the bitmap read as transparent black. Colours come back
// premultiplied by alpha, as cairo stores them, so half-transparent white reads as about 128 in
// all four channels.
NSBitmapImageRep::Pixel NSBitmapImageRep::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelsWide() || y >= pixelsHigh()) return {0, 0, 0, 0};
  cairo_surface_flush(surface_);
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  uint32_t argb;
  // Assumes four bytes per pixel, held as one native-endian word, so the shifts below work on
  // either byte order. A word of 0x80402010 gives red 0x40, green 0x20, blue 0x10 and alpha 0x80.
  std::memcpy(&argb, row + 4 * x, 4);
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
          static_cast<uint8_t>(argb >> 24)};
}

bool NSBitmapImageRep::writePNGToFile(const std::string& path) const {
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
