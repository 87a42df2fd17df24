#pragma once
// What a probe editor bundle answers about its copy of the widget kit, for
// tests that load the three bundles into one process.
#include <AppKit/AppKit.h>

#include <sequence_record.h>

struct WidgetKitProbe {
  const char* text_slider;
  const char* bar_slider;
  const char* indexed_popup;
  const char* envelope;
  // Whether the object is an envelope view of this bundle's kit.
  bool (*is_own_envelope)(NSObject* object);
  // Exports one of this bundle's envelope views into a record.
  void (*export_record)(NSObject* envelope, _KV_Vix_Bezier_Sequence* record);
  // Sets one of this bundle's envelope views to a beat pop-up value (2^index).
  void (*set_beat_snap_division)(NSObject* envelope, float v);
  // Whether an image of the name loads for the object (one of this bundle's views).
  bool (*has_image)(NSObject* asker, const char* name);
};

using WidgetKitProbeEntry = const WidgetKitProbe* (*)();
