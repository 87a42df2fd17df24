#pragma once
// The Cocoa subset in C++, under the Cocoa names.
//
// - Objects derive from NSObject and live in std::shared_ptr; make them with
//   std::make_shared. Holding a shared_ptr retains, NSRetain(raw) takes a new
//   reference (null for an object outside a shared_ptr, which nothing may
//   hold as if it owned it), obj->autorelease() hands one to the thread's
//   pool, which the run loop drains. Outlets are plain pointers and own nothing. Code in a
//   constructor cannot retain `this` yet: set targets and callbacks later
//   (in awakeFromNib).
// - A selector is an SEL made from a member function taking one object
//   pointer (`SEL s = &Controller::changed;`); s.perform(target, argument)
//   calls it when the target is of that class. Controls keep their target
//   retained, as the widget kit keeps its callback host.
// - Views are unflipped (y up). Setting a control's value from code sends no
//   action. Everything runs on the thread whose run loop drives the windows.
// - Interface files and the class registry: see NSNib.h and NSClassRegistry.h.
#include <Foundation/Foundation.h>

#include <AppKit/NSAffineTransform.h>
#include <AppKit/NSApplication.h>
#include <AppKit/NSBezierPath.h>
#include <AppKit/NSButton.h>
#include <AppKit/NSCell.h>
#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSControl.h>
#include <AppKit/NSCursor.h>
#include <AppKit/NSEvent.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSFormatter.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSImageView.h>
#include <AppKit/NSMatrix.h>
#include <AppKit/NSMenu.h>
#include <AppKit/NSNib.h>
#include <AppKit/NSParagraphStyle.h>
#include <AppKit/NSPasteboard.h>
#include <AppKit/NSPopUpButton.h>
#include <AppKit/NSResponder.h>
#include <AppKit/NSScreen.h>
#include <AppKit/NSTextField.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>
#include <AppKit/NSWindowController.h>
