#pragma once
// An editor bundle's classes and its one exported entry. The host finds the
// factory class by name through the entry, "<factory class>Entry", which
// each bundle exports as
//
//   extern "C" KV_EDITOR_ENTRY bool DornViewFactoryEntry(const char* class_name,
//                                                        std::shared_ptr<AUCocoaUIBase>* factory);
//
// and defines with make_view_factory. Everything else stays hidden.
#include "widget_kit_namespace.h"

#include <AppKit/NSClassRegistry.h>
#include <AudioUnit/AUCocoaUIView.h>
#include <memory>

#define KV_EDITOR_ENTRY __attribute__((visibility("default")))

namespace KV_WIDGET_NAMESPACE {

// Registers the factory and the editor view under the bundle's names.
void register_editor_framework(NSClassRegistry& registry);

// Registers the bundle's classes (once) in its own registry, then makes a new
// object of the named class when it is a view factory; false otherwise.
bool make_view_factory(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory,
                       void (*register_classes)(NSClassRegistry&));

}  // namespace KV_WIDGET_NAMESPACE
