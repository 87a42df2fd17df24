#pragma once
// The object a host creates from the effect's Cocoa-view property: it loads
// the bundle's interface file with itself as owner, hands the effect to the
// editor view the file made and gives that view to the host.
#include "widget_kit_namespace.h"

#include <AudioUnit/AUCocoaUIView.h>
#include <Foundation/NSObject.h>

namespace KV_WIDGET_NAMESPACE {

class KV_EditorView;

class KV_ViewFactory : public NSObject, public AUCocoaUIBase {
 public:
  uint32_t interfaceVersion() override { return 0; }
  std::string description() const override;
  // The preferred size is not used. Nil, with the bundle's failure line
  // logged, when the interface file does not load or makes no editor view.
  std::shared_ptr<NSView> uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) override;

  // Set by the interface file while it loads; empty again after each load.
  KV_EditorView* uiFreshlyLoadedView = nullptr;
};

}  // namespace KV_WIDGET_NAMESPACE
