#include "KV_EditorView.h"

#include "KV_EditorController.h"
#include "editor_description.h"
#include "widget_kit.h"

#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>

namespace KV_WIDGET_NAMESPACE {

KV_EditorView::KV_EditorView(NSRect frame) : NSView(frame) {
  bgImage = bundle_image(*this, kEditorDescription.background_image);
}

// The envelopes go on top first; then each envelope's pop-up and sliders
// directly above their own envelope, so no envelope covers its controls.
void KV_EditorView::awakeFromNib() {
  for (NSView* view : envelope)
    if (view) addSubview(view);
  for (int n = 0; n < kEnvelopes; ++n) {
    if (!envelope[n]) continue;
    for (NSView* view : {menu_view[n], horizontal_slider[n], verticle_slider[n]})
      if (view) addSubview(view, NSWindowAbove, envelope[n]);
  }
}

void KV_EditorView::setAU(AudioUnit unit) {
  if (controller) controller->setAU(unit);
}

void KV_EditorView::viewDidMoveToWindow() {
  if (controller && window()) controller->view_did_move_to_window();
}

void KV_EditorView::drawRect(NSRect) {
  NSColor::clearColor()->set();
  NSRectFill(bounds());
  if (bgImage) bgImage->drawInRect(bounds(), NSZeroRect, NSCompositeCopy, 1.0);
}

}  // namespace KV_WIDGET_NAMESPACE
