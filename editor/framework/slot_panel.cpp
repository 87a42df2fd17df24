/*
 * Moves parameter values between one shared set of controls, a flat array of shadows and the
 * effect. An edit travels by read and then send: the controls fill a slot's shadows, and send
 * takes its values from those shadows, not from the controls. A host's change comes in through
 * parameter_changed. The row list from set_up drives the loops, so set_up has to come first.
 * Public calls count slots from 1, while the shadows and the parameter IDs count them from 0.
 */
#include "slot_panel.h"

#include "KV_EditorController.h"
#include "panel_controls.h"

#include <cmath>

namespace KV_WIDGET_NAMESPACE {

using namespace panel_controls;

namespace {
bool is_slot(int slot) { return slot >= 1 && slot <= static_cast<int>(kSequenceCount); }
}  // namespace

SlotPanel::SlotPanel(KV_Slot_Parameters slots) : slots_(slots), shadow_(size_t{kSequenceCount} * slots.fields) {}

void SlotPanel::set_up(NSMatrix* selector, std::initializer_list<Row> rows) {
  selector_ = selector;
  rows_.assign(rows);
}

void SlotPanel::set_ranges(const KV_Parameter_Layout& layout) const {
  for (const Row& row : rows_) set_range(row.number, layout.parameters[slots_.id(0, row.field)]);
}

int SlotPanel::shown_slot() const { return selected_slot(selector_); }

bool SlotPanel::has_control(const NSObject* sender) const {
  if (!sender) return false;
  for (const Row& row : rows_)
    if (sender == row.number || sender == row.index) return true;
  return false;
}

void SlotPanel::show_row(const Row& row, unsigned slot) const {
  const float value = shadow_[index(slot, row.field)];
  show_value(row.number, value);
  show_index(row.index, static_cast<int>(value));
}

void SlotPanel::show(int slot) const {
  if (!is_slot(slot)) return;
  for (const Row& row : rows_) show_row(row, static_cast<unsigned>(slot - 1));
}

void SlotPanel::read(int slot) {
  if (!is_slot(slot)) return;
  for (const Row& row : rows_) {
    float& value = shadow_[index(static_cast<unsigned>(slot - 1), row.field)];
    // A row with neither control keeps its shadow, so a value the controller puts there with
    // set_value survives a read.
    if (row.number) value = value_of(row.number);
    if (row.index) value = static_cast<float>(selected_index(row.index));
  }
}

void SlotPanel::send(int slot, KV_EditorController& controller) const {
  if (!is_slot(slot)) return;
  const auto k = static_cast<unsigned>(slot - 1);
  for (const Row& row : rows_)
    controller.set_au_parameter_to_value(slots_.id(k, row.field), shadow_[index(k, row.field)]);
}

const SlotPanel::Row* SlotPanel::row_of(unsigned field) const {
  for (const Row& row : rows_)
    if (row.field == field) return &row;
  return nullptr;
}

// The shadow always takes the host's value; its control shows it only while
// the slot is the one shown.
bool SlotPanel::parameter_changed(AudioUnitParameterID id, float value) {
  if (!slots_.contains(id)) return false;
  const unsigned slot = slots_.slot_of(id), field = slots_.field_of(id);
  const Row* row = row_of(field);
  // Rounding here matters because show_row truncates: 1.9999 becomes 2, where the cast alone would
  // select item 1.
  shadow_[index(slot, field)] = row && row->index ? static_cast<float>(static_cast<int>(lrintf(value))) : value;
  // The slot counts from 0 here and shown_slot from 1, so slot 0 is on show when that returns 1.
  // Its 0 for no selection matches no slot.
  if (row && static_cast<int>(slot) + 1 == shown_slot()) show_row(*row, slot);
  return true;
}

}  // namespace KV_WIDGET_NAMESPACE
