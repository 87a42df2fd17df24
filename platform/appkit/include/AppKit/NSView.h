#pragma once
// The view tree. Frames and bounds are in doubles and unflipped (y up); the
// subview order is the paint order, and hit testing goes the other way.
#include <AppKit/NSResponder.h>
#include <Foundation/NSGeometry.h>
#include <memory>
#include <vector>

class NSBitmapImageRep;
class NSGraphicsContext;
class NSWindow;

enum NSWindowOrderingMode { NSWindowBelow = -1, NSWindowOut = 0, NSWindowAbove = 1 };

class NSView : public NSResponder {
 public:
  explicit NSView(NSRect frame = NSZeroRect);
  ~NSView() override;

  NSRect frame() const { return frame_; }
  NSRect bounds() const { return bounds_; }
  void setFrame(NSRect frame);
  void setFrameOrigin(NSPoint origin);
  void setFrameSize(NSSize size);
  void setBounds(NSRect bounds);
  void setBoundsOrigin(NSPoint origin);

  NSView* superview() const { return superview_; }
  NSWindow* window() const { return window_; }
  const std::vector<std::shared_ptr<NSView>>& subviews() const { return subviews_; }
  // Adds on top of all subviews; a view already here moves to the top.
  void addSubview(std::shared_ptr<NSView> view);
  // Adds (or moves) the view directly above or below another subview; with
  // no such subview, on top (above) or at the bottom (below).
  void addSubview(std::shared_ptr<NSView> view, NSWindowOrderingMode place, NSView* relativeTo);
  // The same for a view held through an outlet; a view that does not live in
  // a shared_ptr cannot be retained and is not added.
  void addSubview(NSView* view) { addSubview(NSRetain(view)); }
  void addSubview(NSView* view, NSWindowOrderingMode place, NSView* relativeTo) {
    addSubview(NSRetain(view), place, relativeTo);
  }
  void removeFromSuperview();
  bool isDescendantOf(const NSView* view) const;

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  virtual bool isOpaque() const { return false; }
  virtual bool isFlipped() const { return false; }
  virtual bool mouseDownCanMoveWindow() const { return !isOpaque(); }
  NSInteger tag() const { return tag_; }
  void setTag(NSInteger tag) { tag_ = tag; }
  void setPostsFrameChangedNotifications(bool posts) { postsFrameChanged_ = posts; }
  bool postsFrameChangedNotifications() const { return postsFrameChanged_; }

  // Coordinate conversion; a null view means the window's base coordinates.
  NSPoint convertPoint(NSPoint point, const NSView* fromView) const;
  NSPoint convertPointToView(NSPoint point, const NSView* toView) const;
  NSRect convertRect(NSRect rect, const NSView* fromView) const;
  NSRect convertRectToView(NSRect rect, const NSView* toView) const;

  // The deepest visible view under a point given in the superview's coordinates.
  virtual NSView* hitTest(NSPoint pointInSuperview);

  // Drawing. drawRect: gets the part of the dirty area inside the bounds.
  virtual void drawRect(NSRect dirtyRect);
  void setNeedsDisplay(bool needs);
  void setNeedsDisplayInRect(NSRect rect);
  bool needsDisplay() const { return !NSIsEmptyRect(dirty_); }
  NSRect dirtyRect() const { return dirty_; }
  void display();
  void displayIfNeeded();
  // Renders this view and its subviews into an image of the rectangle's size.
  std::shared_ptr<NSBitmapImageRep> bitmapImageRepForCachingDisplayInRect(NSRect rect) const;
  void cacheDisplayInRect(NSRect rect, NSBitmapImageRep& rep);

  // Tracking rectangles, in this view's coordinates; 0 without a window.
  NSTrackingRectTag addTrackingRect(NSRect rect, NSResponder* owner, void* userData, bool assumeInside);
  void removeTrackingRect(NSTrackingRectTag tag);

  // The key-view loop (neither direction owns its view). The valid key view
  // follows the links to the first view that can become key; where the
  // links end (or none were set), or in a window that recalculates its
  // loop, the window's reading order goes on.
  void setNextKeyView(NSView* next);
  NSView* nextKeyView() const;
  NSView* previousKeyView() const;
  NSView* nextValidKeyView() const { return validKeyView(true); }
  NSView* previousValidKeyView() const { return validKeyView(false); }
  virtual bool canBecomeKeyView() const { return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor(); }
  bool isHiddenOrHasHiddenAncestor() const;

  virtual void viewWillMoveToWindow(NSWindow*) {}
  virtual void viewDidMoveToWindow() {}

  NSResponder* nextResponder() const override;
  void keyDown(NSEvent* event) override;

  // Draws the subtree into a context whose user space is this view's bounds
  // space, limited to a rectangle of it.
  void renderRect(NSGraphicsContext& context, NSRect rect);

 private:
  friend class NSWindow;
  void setWindowRecursively(NSWindow* window);
  void detachFromSuperview();
  NSPoint toSuperview(NSPoint p) const;
  NSPoint fromSuperview(NSPoint p) const;
  NSRect rectToSuperview(NSRect r) const;
  NSRect rectFromSuperview(NSRect r) const;
  void frameChanged(NSRect old);
  NSView* validKeyView(bool forward) const;

  NSRect frame_;
  NSRect bounds_;
  NSView* superview_ = nullptr;
  NSWindow* window_ = nullptr;
  std::vector<std::shared_ptr<NSView>> subviews_;
  NSRect dirty_ = NSZeroRect;
  bool hidden_ = false;
  bool postsFrameChanged_ = false;
  NSInteger tag_ = 0;
  std::weak_ptr<NSObject> nextKeyView_;
  std::weak_ptr<NSObject> previousKeyView_;
};
