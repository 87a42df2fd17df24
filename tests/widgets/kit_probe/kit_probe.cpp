// A probe editor bundle: the widget kit under one product's names, and the
// answers a test needs about it.
#include "widget_kit_probe.h"

#include "KV_ExtendedEnvelopeView.h"
#include "widget_kit.h"

#include <typeinfo>

namespace KV_WIDGET_NAMESPACE {
namespace {

// Set by a static initializer, so the classes are registered while the bundle's code is being
// loaded, before a caller can reach the entry function. It stays false if no bundle is found for
// the class.
const bool registered = [] {
  auto bundle = NSBundle::bundleForClass(typeid(KV_ExtendedEnvelopeView));
  if (bundle) register_widget_kit(bundle->classRegistry(), KV_PROBE_NAMES);
  return bundle != nullptr;
}();

const WidgetKitProbe probe{
    KV_PROBE_NAMES.text_slider,
    KV_PROBE_NAMES.bar_slider,
    KV_PROBE_NAMES.indexed_popup,
    KV_PROBE_NAMES.envelope,
    [](NSObject* object) { return dynamic_cast<KV_ExtendedEnvelopeView*>(object) != nullptr; },
    [](NSObject* envelope, _KV_Vix_Bezier_Sequence* record) {
      // A null object or one of another class fails the cast and is skipped, leaving the record
      // untouched.
      if (auto* view = dynamic_cast<KV_ExtendedEnvelopeView*>(envelope)) view->export_sequence_data(record);
    },
    [](NSObject* envelope, float v) {
      if (auto* view = dynamic_cast<KV_ExtendedEnvelopeView*>(envelope)) view->set_beat_snap_division(v);
    },
    [](NSObject* asker, const char* name) { return asker && bundle_image(*asker, name) != nullptr; },
};

}  // namespace
}  // namespace KV_WIDGET_NAMESPACE

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// its plain name.
extern "C" __attribute__((visibility("default"))) const WidgetKitProbe* KVWidgetKitProbe() {
  return KV_WIDGET_NAMESPACE::registered ? &KV_WIDGET_NAMESPACE::probe : nullptr;
}
