/*
 * Gives event receivers a common base: handlers are virtual, so a subclass overrides just the ones
 * it needs, and nextResponder links the receivers together.
 */
#pragma once
// The responder chain: events a responder does not handle go to its next responder.
#include <AppKit/NSEvent.h>

class NSResponder : public NSObject {
 public:
  // Null ends the chain; NSView overrides this.
  virtual NSResponder* nextResponder() const { return nullptr; }

  // Subclasses must opt in; NSTextField, for one, accepts only while enabled and editable.
  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  virtual void mouseDown(NSEvent* event);
  virtual void mouseDragged(NSEvent* event);
  virtual void mouseUp(NSEvent* event);
  virtual void rightMouseDown(NSEvent* event);
  virtual void rightMouseDragged(NSEvent* event);
  virtual void rightMouseUp(NSEvent* event);
  virtual void mouseMoved(NSEvent* event);
  virtual void mouseEntered(NSEvent* event);
  virtual void mouseExited(NSEvent* event);
  virtual void scrollWheel(NSEvent* event);
  virtual void keyDown(NSEvent* event);
  virtual void keyUp(NSEvent* event);
};
