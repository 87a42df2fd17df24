#pragma once
// The widget in which the user draws one sequence: a looping curve of 2 to
// 100 cubic Bezier segments over musical beats, with a beat grid to snap to,
// buttons to add and remove segments and to copy and paste the whole curve.
// Every accepted edit fires the update callback with the view, so that the
// controller sends the new record; setting the curve from code never does.
#include "envelope_editor.h"
#include "envelope_record.h"
#include "widget_callback.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSBezierPath.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSView.h>
#include <Foundation/NSDictionary.h>
#include <vector>

namespace KV_WIDGET_NAMESPACE {

class KV_ExtendedEnvelopeView : public NSView {
 public:
  explicit KV_ExtendedEnvelopeView(NSRect frame);

  void set_callback(SEL selector, NSObject* host) { callback_.set(std::move(selector), host); }
  void set_ui_sync_callback(SEL selector, NSObject* host) { ui_sync_callback_.set(std::move(selector), host); }
  void send_update_signal() { callback_.fire(this); }

  // The curve's setters (no redraw, no callback); indices past the arrays are ignored.
  void set_curve_point(int i, float beat, float amplitude);
  void set_control_point(int j, float beat, float amplitude);
  void set_number_of_segments(unsigned n);
  NSPoint beats_and_amplitude_for_position(NSPoint position) const {
    return editor_.graph().beats_and_amplitude_for_position(position);
  }
  NSPoint position_for_beats_and_amplitude(NSPoint value) const {
    return editor_.graph().position_for_beats_and_amplitude(value);
  }
  NSRect rect_to_draw_for_point(NSPoint value) const { return editor_.graph().rect_to_draw_for_point(value); }
  void set_beats(double beats);
  void set_amplitude_scale(float scale);
  // v is the beat pop-up's 2^index: v / 4 snap steps per beat; the curve is
  // rescaled to keep its place on the grid, and the update callback fires.
  void set_beat_snap_division(float v);
  float export_beat_snap_division() const { return editor_.curve().beat_snap_division(); }
  void snap_point(int i);
  void add_segment_to_end();
  void remove_last_segment();

  void set_color_curve(std::shared_ptr<NSColor> color);
  void set_color_beats(std::shared_ptr<NSColor> color);
  void set_color_points(std::shared_ptr<NSColor> points, std::shared_ptr<NSColor> control_points);
  // Also the labels' colour.
  void set_body_line_color(std::shared_ptr<NSColor> color);

  void draw_graph();
  void draw_beats();
  void draw_borders();
  void update_all_drawing();

  // The record conversions; neither fires a callback.
  template <class Record>
  void export_sequence_data(Record* record) const {
    if (record) export_sequence_record(editor_.curve(), *record);
  }
  // False, with the curve as it was, for a record the effects refuse.
  template <class Record>
  bool set_from_sequence_data(const Record* record) {
    if (!record || !import_sequence_record(*record, editor_.curve())) return false;
    update_all_drawing();
    return true;
  }
  // The clipboard dictionary of the curve.
  std::shared_ptr<NSMutableDictionary> export_points() const;
  // Replaces the curve from a clipboard dictionary, then fires the update
  // callback and the interface-sync callback; a malformed one is refused
  // (logged) and fires nothing.
  bool import_points(const NSDictionary* item);

  const EnvelopeEditor& editor() const { return editor_; }
  const EnvelopeCurve& curve() const { return editor_.curve(); }
  bool should_draw_control_points() const { return should_draw_control_points_; }
  bool copy_button_pressed() const { return copy_button_pressed_; }
  bool paste_button_pressed() const { return paste_button_pressed_; }
  const NSBezierPath& curve_path() const { return *curve_path_; }
  const NSBezierPath& beats_divisions_path() const { return *beats_divisions_path_; }
  const NSBezierPath& borders_path() const { return *borders_path_; }

  void mouseDown(NSEvent* event) override;
  void mouseDragged(NSEvent* event) override;
  void mouseUp(NSEvent* event) override;
  void mouseEntered(NSEvent* event) override;
  void mouseExited(NSEvent* event) override;
  void mouseMoved(NSEvent*) override {}
  void viewDidMoveToWindow() override;
  void drawRect(NSRect dirtyRect) override;
  bool mouseDownCanMoveWindow() const override { return false; }

 private:
  void press_button(EnvelopeEditor::Button button);
  void paste();

  EnvelopeEditor editor_;
  std::vector<NSTrackingRectTag> tracking_rects_;
  bool should_draw_control_points_ = false;
  bool copy_button_pressed_ = false;
  bool paste_button_pressed_ = false;
  std::shared_ptr<NSMutableDictionary> title_string_attributes_;
  std::shared_ptr<NSColor> curve_color_;
  std::shared_ptr<NSColor> points_color_;
  std::shared_ptr<NSColor> control_points_color_;
  std::shared_ptr<NSColor> beats_line_color_;
  std::shared_ptr<NSColor> body_line_color_;
  std::shared_ptr<NSBezierPath> curve_path_ = NSBezierPath::bezierPath();
  std::shared_ptr<NSBezierPath> points_path_ = NSBezierPath::bezierPath();
  std::shared_ptr<NSBezierPath> control_points_path_ = NSBezierPath::bezierPath();
  std::shared_ptr<NSBezierPath> control_curve_path_ = NSBezierPath::bezierPath();
  std::shared_ptr<NSBezierPath> beats_divisions_path_ = NSBezierPath::bezierPath();
  std::shared_ptr<NSBezierPath> borders_path_ = NSBezierPath::bezierPath();
  WidgetCallback callback_;
  WidgetCallback ui_sync_callback_;
};

}  // namespace KV_WIDGET_NAMESPACE
