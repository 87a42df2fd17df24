/*
 * Loads the interface file with the factory as owner and returns the editor view it made. The view
 * arrives through the uiFreshlyLoadedView outlet, a raw pointer, so it must be retained before the
 * pool goes out of scope.
 */
#include "KV_ViewFactory.h"

#include "KV_EditorView.h"
#include "editor_description.h"

#include <Foundation/NSAutoreleasePool.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSLog.h>

namespace KV_WIDGET_NAMESPACE {

std::string KV_ViewFactory::description() const { return kEditorDescription.description; }

std::shared_ptr<NSView> KV_ViewFactory::uiViewForAudioUnit(AudioUnit unit, NSSize) {
  std::shared_ptr<NSView> view;
  {
    // The file's objects are held by the pool until the view owns them.
    NSAutoreleasePool pool;
    bool loaded = NSBundle::loadNibNamed(kEditorDescription.interface_file, this);
    KV_EditorView* loaded_view = uiFreshlyLoadedView;
    // Cleared even after a failed load, so that a later call cannot pick up this view.
    uiFreshlyLoadedView = nullptr;
    if (loaded) view = NSRetain(static_cast<NSView*>(loaded_view));
    if (view) static_cast<KV_EditorView*>(view.get())->setAU(unit);
  }
  if (!view) NSLog("%s", kEditorDescription.failure_message);
  return view;
}

}  // namespace KV_WIDGET_NAMESPACE
