#pragma once
// Images: PNG files or drawn with lockFocus, composited into the current context.
// The drawing size may differ from the pixel size: drawing scales.
#include <AppKit/NSGraphicsContext.h>
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;
class NSBitmapImageRep;

class NSImage : public NSObject {
 public:
  // An empty image of the size; a size that is not positive (or absurdly
  // large) gives an image that draws nothing.
  explicit NSImage(NSSize size);
  ~NSImage() override;
  // nil when the file is missing or not a valid PNG.
  static std::shared_ptr<NSImage> imageWithContentsOfFile(const std::string& path);
  static std::shared_ptr<NSImage> imageWithBitmap(const NSBitmapImageRep& rep);
  // A PNG resource of the main bundle (the host's), cached by name. Code in
  // a loaded bundle finds its own images through NSBundle::bundleForClass.
  static std::shared_ptr<NSImage> imageNamed(const std::string& name);

  NSSize size() const { return size_; }
  void setSize(NSSize size) { size_ = size; }
  bool isValid() const { return surface_ != nullptr; }

  // Drawing into the image: its user space is (0, 0) .. size, y up.
  void lockFocus();
  void unlockFocus();

  // An empty fromRect means the whole image.
  void drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation op, CGFloat fraction) const;
  void drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation op, CGFloat fraction) const;
  void compositeToPoint(NSPoint point, NSCompositingOperation op) const { compositeToPoint(point, op, 1.0); }
  void compositeToPoint(NSPoint point, NSCompositingOperation op, CGFloat fraction) const;

  cairo_surface_t* surface() const { return surface_; }
  // The whole image as a bitmap (a copy).
  std::shared_ptr<NSBitmapImageRep> bitmap() const;

 private:
  NSImage(cairo_surface_t* surface, NSSize size);
  cairo_surface_t* surface_ = nullptr;
  NSSize size_;
};

// Pixels: premultiplied ARGB32, row 0 at the top.
class NSBitmapImageRep : public NSObject {
 public:
  NSBitmapImageRep(int pixelsWide, int pixelsHigh);
  ~NSBitmapImageRep() override;
  explicit NSBitmapImageRep(cairo_surface_t* surface);  // takes the reference

  int pixelsWide() const;
  int pixelsHigh() const;
  // The colour of a pixel, x from the left and y from the top; clear outside.
  struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
  };
  Pixel pixelAt(int x, int y) const;
  // The same pixel addressed unflipped (y from the bottom), as views see it.
  Pixel pixelAtPoint(int x, int yFromBottom) const { return pixelAt(x, pixelsHigh() - 1 - yFromBottom); }
  bool writePNGToFile(const std::string& path) const;
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
};
