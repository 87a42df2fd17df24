/*
 * Fills a class registry with the factory and the editor view, under the names in
 * kEditorDescription, and creates factory objects from that registry by name. make_view_factory
 * runs the given registration function on its first call and afterwards only looks names up.
 */
#include "editor_bundle.h"

#include "KV_EditorController.h"
#include "KV_EditorView.h"
#include "KV_ViewFactory.h"
#include "editor_description.h"

#include <Foundation/NSBundle.h>
#include <string>
#include <typeinfo>

namespace KV_WIDGET_NAMESPACE {

namespace {

// Outlets "<prefix>1" .. "<prefix>8" of the editor view, any view each.
void add_view_outlets(NSClassRegistry::Entry& entry, const char* prefix,
                      std::array<NSView*, KV_EditorView::kEnvelopes> KV_EditorView::*member) {
  // Outlet names count from 1 and the arrays from 0, so "envelope_1" fills element 0. The first
  // function accepts null or a view, the second stores it; its static_cast requires that the entry
  // belongs to KV_EditorView.
  for (int n = 1; n <= KV_EditorView::kEnvelopes; ++n)
    entry.outlets[prefix + std::to_string(n)] = {[](const NSObject* v) { return !v || dynamic_cast<const NSView*>(v); },
                                                 [member, n](NSObject& self, NSObject* v) {
                                                   (static_cast<KV_EditorView&>(self).*member)[n - 1] =
                                                       dynamic_cast<NSView*>(v);
                                                 }};
}

}  // namespace

void register_editor_framework(NSClassRegistry& registry) {
  registry.add<KV_ViewFactory>(kEditorDescription.factory_class)
      .outlet("uiFreshlyLoadedView", &KV_ViewFactory::uiFreshlyLoadedView);
  registry.add<KV_EditorView>(kEditorDescription.view_class, "NSView").outlet("controller", &KV_EditorView::controller);
  // The same class name as just added, so these outlets join "controller" on the editor view.
  NSClassRegistry::Entry& view = registry.entry(kEditorDescription.view_class);
  add_view_outlets(view, "envelope_", &KV_EditorView::envelope);
  add_view_outlets(view, "menu_view_", &KV_EditorView::menu_view);
  add_view_outlets(view, "horizontal_slider_", &KV_EditorView::horizontal_slider);
  add_view_outlets(view, "verticle_slider_", &KV_EditorView::verticle_slider);
}

bool make_view_factory(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory,
                       void (*register_classes)(NSClassRegistry&)) {
  // Both statics are set once: a missing bundle makes every later call fail as well, and a
  // different register_classes passed later is not run.
  static std::shared_ptr<NSBundle> bundle = NSBundle::bundleForClass(typeid(KV_ViewFactory));
  static const bool registered = bundle && (register_classes(bundle->classRegistry()), true);
  if (!registered || !class_name || !factory) return false;
  const NSClassRegistry::Entry* entry = bundle->classRegistry().find(class_name);
  if (!entry || !entry->create) return false;
  // An object of another class, such as the editor view, fails the cast: the result is then false
  // and *factory null. The earlier returns leave *factory untouched.
  std::shared_ptr<NSObject> object = entry->create(NSZeroRect, 0);
  *factory = std::dynamic_pointer_cast<AUCocoaUIBase>(object);
  return *factory != nullptr;
}

}  // namespace KV_WIDGET_NAMESPACE
