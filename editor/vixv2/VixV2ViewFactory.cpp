// The VixV2 editor bundle: VixV2ViewFactory, VixV2View and the VixV2
// controller on the framework and widget kit under VixV2's names, and the
// full-screen visualiser.
#include "KV_Vix_LumbrelController.h"
#include "RuvidoBigTimeController.h"
#include "editor_bundle.h"
#include "editor_description.h"
#include "widget_kit.h"

namespace KV_WIDGET_NAMESPACE {

const EditorDescription kEditorDescription = {
    "VixV2ViewFactory", "VixV2View", "Kavlorin: Vix-V2", "VixV2View", "Vix: Fatal Error. Unable to load nib for view.",
    "Vix-ui-brushed",
};

namespace {

void register_vix_editor(NSClassRegistry& registry) {
  register_editor_framework(registry);
  register_widget_kit(registry, kVixWidgetKitNames);
  KV_Vix_LumbrelController::register_class(registry);
  RuvidoBigTimeController::register_class(registry);
}

}  // namespace

}  // namespace KV_WIDGET_NAMESPACE

extern "C" KV_EDITOR_ENTRY bool VixV2ViewFactoryEntry(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory) {
  return KV_WIDGET_NAMESPACE::make_view_factory(class_name, factory, &KV_WIDGET_NAMESPACE::register_vix_editor);
}
