#pragma once
// Small steps the editors' panels take on controls that the interface file
// may leave unconnected: each does nothing without its control.
#include "KV_IndexedPopUpView.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSFormatter.h>
#include <AppKit/NSMatrix.h>
#include <AppKit/NSTextField.h>
#include <Foundation/NSNumber.h>
#include <parameter_layout.h>

namespace KV_WIDGET_NAMESPACE::panel_controls {

// The parameter's declared range as that of the field's number formatter (the
// interface file gives the formatter).
inline void set_range(NSTextField* field, const KV_Parameter_Row& row) {
  auto* formatter = field ? dynamic_cast<NSNumberFormatter*>(field->formatter()) : nullptr;
  if (!formatter) return;
  formatter->setMinimum(NSNumber::numberWithDouble(row.min_value));
  formatter->setMaximum(NSNumber::numberWithDouble(row.max_value));
}

// The pop-up's items from its hidden button, and its callback.
template <size_t N>
void set_up_popup(KV_IndexedPopUpView* popup, NSPopUpButton* button, const char* const (&items)[N], SEL callback,
                  NSObject* host) {
  if (!popup) return;
  popup->set_menu_button(button);
  popup->remove_all_items();
  for (const char* item : items) popup->append_item(item);
  popup->set_callback(std::move(callback), host);
}

inline void show_index(KV_IndexedPopUpView* popup, int index) {
  if (popup && index >= 0) popup->select_index(static_cast<NSUInteger>(index));
}

inline void show_value(NSTextField* field, float value) {
  if (field) field->setFloatValue(value);
}

inline int selected_index(const KV_IndexedPopUpView* popup) {
  return popup ? static_cast<int>(popup->indexOfSelectedItem()) : 0;
}

inline float value_of(const NSTextField* field) { return field ? field->floatValue() : 0.0f; }

// The slot a selector matrix shows: its selected column counted from 1; 0
// without the matrix or with no column selected.
inline int selected_slot(const NSMatrix* matrix) { return matrix ? static_cast<int>(matrix->selectedColumn()) + 1 : 0; }

}  // namespace KV_WIDGET_NAMESPACE::panel_controls
