#pragma once

#include "hosted_effect.h"

#include <AppKit/NSView.h>
#include <AudioUnit/AUCocoaUIView.h>

#include <memory>
#include <string>

namespace kvhost {

// The editor of an opened effect, made as a host makes it: the effect's Cocoa-view property names
// the editor bundle and its factory class; the bundle's entry ("<factory class>Entry") makes the
// factory, which makes the view on the effect. An effect without an editor, a bundle that does not
// load and a factory that gives no view are HostErrors. The effect must outlive the editor.
class EffectEditor {
 public:
  explicit EffectEditor(HostedEffect& effect);
  ~EffectEditor();
  EffectEditor(const EffectEditor&) = delete;
  EffectEditor& operator=(const EffectEditor&) = delete;

  const std::shared_ptr<NSView>& view() const { return view_; }
  // Closes the editor: the view and the factory go, and with them the controller and its listener.
  void close();

 private:
  CFRef<CFBundleRef> bundle_;  // kept loaded while any of its objects lives
  std::shared_ptr<AUCocoaUIBase> factory_;
  std::shared_ptr<NSView> view_;
};

// Runs the current thread's run loop long enough for the events an editor posted on opening to
// be delivered (the editors' listeners deliver within 50 ms).
void deliver_editor_events();

}  // namespace kvhost
