#pragma once
// The widget kit as one editor bundle carries it: its classes under the
// names that bundle's interface files use, and images from the bundle of the
// class that asks (never from the host's main bundle).
#include "widget_kit_namespace.h"

#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSImage.h>
#include <memory>
#include <string>

namespace KV_WIDGET_NAMESPACE {

// The interface-file class names of the kit in one bundle. The names are
// irregular (the VixV2 pop-up and envelope carry no product word), so each
// bundle lists its own.
struct WidgetKitNames {
  const char* text_slider;
  const char* bar_slider;
  const char* indexed_popup;
  const char* envelope;
};

inline constexpr WidgetKitNames kVixWidgetKitNames{"KV_Vix_TextSliderView", "KV_Vix_SliderView", "KV_IndexedPopUpView",
                                                   "KV_ExtendedEnvelopeView"};
inline constexpr WidgetKitNames kPellWidgetKitNames{"KV_Pell_TextSliderView", "KV_Pell_SliderView",
                                                    "KV_Pell_IndexedPopUpView", "KV_Pell_ExtendedEnvelopeView"};
inline constexpr WidgetKitNames kDornWidgetKitNames{"KV_Dorn_TextSliderView", "KV_Dorn_SliderView",
                                                    "KV_Dorn_IndexedPopUpView", "KV_Dorn_ExtendedEnvelopeView"};

// Registers the kit's views in the bundle's registry under the names given.
void register_widget_kit(NSClassRegistry& registry, const WidgetKitNames& names);

// An image resource of the bundle that holds the asking object's class; nil
// when that bundle has none of the name.
std::shared_ptr<NSImage> bundle_image(const NSObject& asker, const std::string& name);

}  // namespace KV_WIDGET_NAMESPACE
