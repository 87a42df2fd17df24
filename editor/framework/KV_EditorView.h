#pragma once
// The root of an editor: draws the bundle's background image, keeps each
// envelope's pop-up and sliders above the envelope, and hands the effect to
// the controller, which it owns.
#include "widget_kit_namespace.h"

#include <AppKit/NSImage.h>
#include <AppKit/NSView.h>
#include <AudioUnit/AUCocoaUIView.h>
#include <array>

namespace KV_WIDGET_NAMESPACE {

class KV_EditorController;

class KV_EditorView : public NSView {
 public:
  static constexpr int kEnvelopes = 8;

  explicit KV_EditorView(NSRect frame);

  void awakeFromNib() override;
  void setAU(AudioUnit unit);
  void drawRect(NSRect dirtyRect) override;
  bool acceptsFirstResponder() const override { return true; }
  bool becomeFirstResponder() override { return true; }
  // A click on the background takes the focus from a field (ending its
  // editing), but Tab passes the background by.
  bool canBecomeKeyView() const override { return false; }
  // The controller hears of it: some set-up needs the window.
  void viewDidMoveToWindow() override;
  bool isOpaque() const override { return true; }

  std::shared_ptr<KV_EditorController> controller;
  std::shared_ptr<NSImage> bgImage;
  // Envelope N's views at N - 1: the envelope, its beat pop-up and the
  // sliders under and beside it.
  std::array<NSView*, kEnvelopes> envelope{};
  std::array<NSView*, kEnvelopes> menu_view{};
  std::array<NSView*, kEnvelopes> horizontal_slider{};
  std::array<NSView*, kEnvelopes> verticle_slider{};
};

}  // namespace KV_WIDGET_NAMESPACE
