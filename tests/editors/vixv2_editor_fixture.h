#pragma once
// VixV2's editor on the real effect, as the editor fixture opens it.
#include "editor_fixture.h"

inline constexpr EditorUnderTest kVixV2Editor{KV_VIXV2_COMPONENT_PATH, "VixV2ViewFactory", "VixV2View", 69};

struct VixEditor : EditorFixture<_KV_Vix_Bezier_Sequence> {
  VixEditor() : EditorFixture(kVixV2Editor) {}

  void select_column(int column) { select_slot(column + 1, "lfo_filter_selector_matrix"); }
  std::string text_of(const std::string& id) const { return field(id)->stringValue(); }
};
