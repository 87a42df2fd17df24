/*
 * Binds the kit's four view classes to the names a bundle passes in, and looks up images in the
 * bundle that holds the asker's class.
 */
#include "widget_kit.h"

#include "KV_ExtendedEnvelopeView.h"
#include "KV_IndexedPopUpView.h"
#include "KV_SliderView.h"
#include "KV_TextSliderView.h"

#include <Foundation/NSBundle.h>
#include <typeinfo>

namespace KV_WIDGET_NAMESPACE {

void register_widget_kit(NSClassRegistry& registry, const WidgetKitNames& names) {
  registry.add<KV_TextSliderView>(names.text_slider, "NSView");
  registry.add<KV_SliderView>(names.bar_slider, "NSView");
  registry.add<KV_IndexedPopUpView>(names.indexed_popup, "NSView");
  registry.add<KV_ExtendedEnvelopeView>(names.envelope, "NSView");
}

std::shared_ptr<NSImage> bundle_image(const NSObject& asker, const std::string& name) {
  // typeid gives the run-time class, so a controller passing *this is looked up by its most
  // derived type.
  auto bundle = NSBundle::bundleForClass(typeid(asker));
  return bundle ? bundle->imageForResource(name) : nullptr;
}

}  // namespace KV_WIDGET_NAMESPACE
