#pragma once
// Each editor bundle compiles the widget kit into a namespace of its own
// (KV_WIDGET_NAMESPACE, set by kv_add_editor_bundle). With one C++ class name
// in two bundles of one host process, a dynamic_cast in one bundle accepts
// the other bundle's object and selectors dispatch through it.
#ifndef KV_WIDGET_NAMESPACE
#error "KV_WIDGET_NAMESPACE must name the bundle's own namespace for the widget kit"
#endif
