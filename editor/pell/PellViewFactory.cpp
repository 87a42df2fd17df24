// The Pell editor bundle: PellViewFactory, PellView and the Pell controller,
// on the framework and widget kit under Pell's names.
#include "KV_Pell_LumbrelController.h"
#include "editor_bundle.h"
#include "editor_description.h"
#include "widget_kit.h"

namespace KV_WIDGET_NAMESPACE {

const EditorDescription kEditorDescription = {
    "PellViewFactory", "PellView", "Kavlorin: Pell", "PellView", "Pell: Fatal Error. Unable to load nib for view.",
    "Pell-ui-brushed",
};

namespace {

void register_pell_editor(NSClassRegistry& registry) {
  register_editor_framework(registry);
  register_widget_kit(registry, kPellWidgetKitNames);
  KV_Pell_LumbrelController::register_class(registry);
}

}  // namespace

}  // namespace KV_WIDGET_NAMESPACE

extern "C" KV_EDITOR_ENTRY bool PellViewFactoryEntry(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory) {
  return KV_WIDGET_NAMESPACE::make_view_factory(class_name, factory, &KV_WIDGET_NAMESPACE::register_pell_editor);
}
