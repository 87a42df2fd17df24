#pragma once
// Dorn's editor on the real effect, as the editor fixture opens it.
#include "editor_fixture.h"

inline constexpr EditorUnderTest kDornEditor{KV_DORN_COMPONENT_PATH, "DornViewFactory", "DornView", 68};

struct DornEditor : EditorFixture<_KV_Dorn_Bezier_Sequence> {
  DornEditor() : EditorFixture(kDornEditor) {}

  void select_slot(int slot) { EditorFixture::select_slot(slot, "_effect_selector_matrix"); }
  // One key pressed and released.
  void type(const std::string& characters) {
    for (NSEventType type : {NSKeyDown, NSKeyUp}) {
      auto event = NSEvent::keyEvent(type, characters, 0, window.get());
      window->sendEvent(event.get());
    }
  }
};
