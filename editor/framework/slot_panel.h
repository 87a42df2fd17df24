#pragma once
// The effect panel each editor shares among its eight slots: one set of
// controls edits the slot whose column is selected in the selector matrix.
// The panel keeps a shadow of every slot's values; showing a slot puts its
// shadows in the controls and sends nothing; reading takes the controls into
// a slot's shadows; sending writes every row of a slot to the effect, in the
// order of the rows; a parameter event from the effect updates the slot's
// shadow and, while that slot is shown, its control.
#include "KV_IndexedPopUpView.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSMatrix.h>
#include <AppKit/NSTextField.h>
#include <AudioUnit/AudioUnit.h>
#include <initializer_list>
#include <parameter_layout.h>
#include <vector>

namespace KV_WIDGET_NAMESPACE {

class KV_EditorController;

class SlotPanel {
 public:
  // One field of a slot's parameters and the control that edits it: a number
  // field, a pop-up whose selected index is the value (the shadow keeps
  // lrintf of the effect's value), or neither, when the controller reads and
  // shows the value itself.
  struct Row {
    unsigned field;
    NSTextField* number = nullptr;
    KV_IndexedPopUpView* index = nullptr;
  };

  explicit SlotPanel(KV_Slot_Parameters slots);

  // The selector and the rows, in the order they are sent; every shadow 0.
  void set_up(NSMatrix* selector, std::initializer_list<Row> rows);
  // Each number row's field takes the range slot 1 declares for its field:
  // one range serves all eight slots.
  void set_ranges(const KV_Parameter_Layout& layout) const;

  // The slot whose column is selected, 1 .. 8; 0 when none is.
  int shown_slot() const;
  bool is_selector(const NSObject* sender) const { return sender && sender == selector_; }
  // True when the sender is one of the rows' controls.
  bool has_control(const NSObject* sender) const;

  // Slots are 1 .. 8; any other slot is ignored.
  void show(int slot) const;
  void read(int slot);
  void send(int slot, KV_EditorController& controller) const;

  float value(int slot, unsigned field) const { return shadow_[index(slot - 1, field)]; }
  void set_value(int slot, unsigned field, float value) { shadow_[index(slot - 1, field)] = value; }

  // A parameter event: false for an ID outside the slots' parameters.
  bool parameter_changed(AudioUnitParameterID id, float value);

 private:
  size_t index(unsigned slot, unsigned field) const { return size_t{slot} * slots_.fields + field; }
  const Row* row_of(unsigned field) const;
  void show_row(const Row& row, unsigned slot) const;

  KV_Slot_Parameters slots_;
  NSMatrix* selector_ = nullptr;
  std::vector<Row> rows_;
  std::vector<float> shadow_;  // slot by slot, field by field
};

}  // namespace KV_WIDGET_NAMESPACE
