#pragma once
// The drawing destination: a cairo context plus the graphics state the Cocoa
// calls keep (fill and stroke colours, antialiasing, compositing operation).
// Contexts stack per thread; views, images and bitmaps push theirs while drawing.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
class NSColor;

enum NSCompositingOperation {
  NSCompositeClear = 0,
  NSCompositeCopy = 1,
  NSCompositeSourceOver = 2,
  NSCompositeSourceIn = 3,
  NSCompositeSourceOut = 4,
  NSCompositeSourceAtop = 5,
  NSCompositeDestinationOver = 6,
  NSCompositeDestinationIn = 7,
  NSCompositeDestinationOut = 8,
  NSCompositeDestinationAtop = 9,
  NSCompositeXOR = 10,
  NSCompositePlusDarker = 11,
  NSCompositePlusLighter = 13,
};

class NSGraphicsContext : public NSObject {
 public:
  // Takes a reference to the cairo context.
  explicit NSGraphicsContext(cairo_t* cairo);
  ~NSGraphicsContext() override;

  static NSGraphicsContext* currentContext();
  static void pushContext(std::shared_ptr<NSGraphicsContext> context);
  static void popContext();
  static void saveGraphicsState();
  static void restoreGraphicsState();

  void saveState();
  void restoreState();
  bool shouldAntialias() const { return state_.back().antialias; }
  void setShouldAntialias(bool on);
  NSCompositingOperation compositingOperation() const { return state_.back().operation; }
  void setCompositingOperation(NSCompositingOperation operation) { state_.back().operation = operation; }
  std::shared_ptr<NSColor> fillColor() const { return state_.back().fill; }
  std::shared_ptr<NSColor> strokeColor() const { return state_.back().stroke; }
  void setFillColor(std::shared_ptr<NSColor> color) { state_.back().fill = std::move(color); }
  void setStrokeColor(std::shared_ptr<NSColor> color) { state_.back().stroke = std::move(color); }
  void flushGraphics();

  cairo_t* cairo() const { return cairo_; }

 private:
  struct State {
    std::shared_ptr<NSColor> fill;
    std::shared_ptr<NSColor> stroke;
    bool antialias = true;
    NSCompositingOperation operation = NSCompositeSourceOver;
  };
  cairo_t* cairo_;
  std::vector<State> state_;
};

// Pushes a context for the lifetime of the guard.
class NSGraphicsContextScope {
 public:
  explicit NSGraphicsContextScope(std::shared_ptr<NSGraphicsContext> context) {
    NSGraphicsContext::pushContext(std::move(context));
  }
  ~NSGraphicsContextScope() { NSGraphicsContext::popContext(); }
  NSGraphicsContextScope(const NSGraphicsContextScope&) = delete;
  NSGraphicsContextScope& operator=(const NSGraphicsContextScope&) = delete;
};

// Fills with the fill colour, replacing what was there (copy).
void NSRectFill(NSRect rect);
void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation);
void NSFrameRect(NSRect rect);
void NSRectClip(NSRect rect);
