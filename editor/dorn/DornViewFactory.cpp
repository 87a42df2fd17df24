// The Dorn editor bundle: DornViewFactory, DornView and the Dorn controller,
// on the framework and widget kit under Dorn's names.
#include "KV_Dorn_LumbrelController.h"
#include "editor_bundle.h"
#include "editor_description.h"
#include "widget_kit.h"

namespace KV_WIDGET_NAMESPACE {

const EditorDescription kEditorDescription = {
    "DornViewFactory", "DornView", "Kavlorin: Dorn", "DornView", "Dorn: Fatal Error. Unable to load nib for view.",
    "Grey-ui-brushed",
};

namespace {

void register_dorn_editor(NSClassRegistry& registry) {
  register_editor_framework(registry);
  register_widget_kit(registry, kDornWidgetKitNames);
  KV_Dorn_LumbrelController::register_class(registry);
}

}  // namespace

}  // namespace KV_WIDGET_NAMESPACE

extern "C" KV_EDITOR_ENTRY bool DornViewFactoryEntry(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory) {
  return KV_WIDGET_NAMESPACE::make_view_factory(class_name, factory, &KV_WIDGET_NAMESPACE::register_dorn_editor);
}
