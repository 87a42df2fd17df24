#pragma once
// What the mouse does to an envelope: which points and handles a press
// takes, how a drag moves them (point 0 only up and down, the others never
// within 0.001 beat of a neighbour, handles only up and down), what a double
// click snaps, and which button a press hits. Plain logic: the view draws and
// fires its callbacks on top of it.
#include "envelope_curve.h"
#include "envelope_graph.h"
#include "widget_kit_namespace.h"

#include <array>

namespace KV_WIDGET_NAMESPACE {

// The frames of an envelope view of a given size, computed once.
struct EnvelopeLayout {
  explicit EnvelopeLayout(NSSize size);
  NSRect control_area;
  NSRect graph;
  NSRect add_button;
  NSRect delete_button;
  NSRect copy_button;
  NSRect paste_button;
};

class EnvelopeEditor {
 public:
  enum class Button { None, Add, Delete, Copy, Paste };

  explicit EnvelopeEditor(NSSize size) : layout_(size), graph_(layout_.graph) {}

  EnvelopeCurve& curve() { return curve_; }
  const EnvelopeCurve& curve() const { return curve_; }
  EnvelopeGraph& graph() { return graph_; }
  const EnvelopeGraph& graph() const { return graph_; }
  const EnvelopeLayout& layout() const { return layout_; }

  // A single press: takes every point and handle in use whose hit rectangle
  // holds the location (several may be taken at once) and answers the first
  // button it hits, in the order add, delete, copy, paste.
  Button press(NSPoint location);
  // A double click: snaps every point in use under the location.
  void snap_at(NSPoint location);
  // One drag event: moves every taken item that may go there; answers how
  // many moves were accepted (each is one change to report).
  unsigned drag_to(NSPoint location);
  // Lets go of every item, those beyond the segments in use included.
  void release();

  bool moving_curve_point(unsigned i) const { return moving_points_[i]; }
  bool moving_control_point(unsigned j) const { return moving_handles_[j]; }

 private:
  bool hit(NSPoint item, NSPoint location) const {
    return NSPointInRect(location, graph_.rect_to_draw_for_point(item));
  }

  EnvelopeLayout layout_;
  EnvelopeGraph graph_;
  EnvelopeCurve curve_;
  std::array<bool, EnvelopeCurve::kPoints> moving_points_{};
  std::array<bool, EnvelopeCurve::kHandles> moving_handles_{};
};

}  // namespace KV_WIDGET_NAMESPACE
