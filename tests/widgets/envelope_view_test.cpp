// The envelope view: which edits call back and in which order, the grid, the
// looping curve and the pixels drawn.
#include "KV_ExtendedEnvelopeView.h"
#include "widget_test_support.h"

#include <sequence_record.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kv_widgets_test {

namespace {
// Each subpath of an NSBezierPath opens with a move-to element, so the result is the number of
// separate lines or curves in the path.
int moves(const NSBezierPath& path) {
  int count = 0;
  for (NSInteger i = 0; i < path.elementCount(); ++i) count += path.elementAtIndex(i) == NSMoveToBezierPathElement;
  return count;
}
}  // namespace

// An envelope of 410 x 126 px at the window's origin: graph (5, 21, 400, 100).
struct EnvelopeViews : ::testing::Test, WidgetWindow {
  std::shared_ptr<KV_ExtendedEnvelopeView> view = add<KV_ExtendedEnvelopeView>(NSMakeRect(0, 0, 410, 126));
  std::filesystem::path runtime;
  // Each test gets its own empty directory as XDG_RUNTIME_DIR, so nothing left there by one test
  // can reach the next. mkdtemp writes the final name over the X's, which is why it needs the
  // writable buffer of a local string.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-envelope-XXXXXX").string();
    runtime = mkdtemp(pattern.data());
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    view->set_callback(&RecordingHost::changed, host.get());
    view->set_ui_sync_callback(&RecordingHost::synced, host.get());
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
  }
  // The result is in the view's coordinates. It can be sent as a window location only because this
  // view sits at the window's origin; a view placed elsewhere needs its offset added, as the paste
  // test does with 150.
  NSPoint at(double beat, double amplitude) const {
    return view->position_for_beats_and_amplitude(NSMakePoint(beat, amplitude));
  }
  void click(NSPoint where, NSInteger clicks = 1) {
    send(NSLeftMouseDown, where, clicks);
    send(NSLeftMouseUp, where, clicks);
  }
  // Window positions of the four buttons, in the strip below the graph, whose lower edge is at y =
  // 21.
  static constexpr NSPoint kAdd{19, 10}, kDelete{48, 10}, kCopy{362, 10}, kPaste{391, 10};
};

// The host records changed and synced in one list, so a stray sync call would break the expected
// counts as well.
TEST_F(EnvelopeViews, EveryUserEditCallsBackOnceAndNothingFromCodeDoes) {
  _KV_Vix_Bezier_Sequence record;
  std::memset(&record, 0, sizeof record);
  view->export_sequence_data(&record);
  view->set_from_sequence_data(&record);
  view->set_beats(8.0);
  view->set_amplitude_scale(2.0f);
  view->set_curve_point(1, 1.0f, 0.5f);
  view->set_color_curve(NSColor::greenColor());
  EXPECT_TRUE(host->calls.empty());

  struct Case {
    const char* what;
    std::function<void()> edit;
    size_t calls;
  };
  // Bring the scale and the beats back before the gestures. The lambdas call at() only when they
  // run, so their points follow the view's state at that moment.
  view->set_amplitude_scale(1.0f);
  view->set_beats(4.0);
  // The cases share one view and run in order: the delete leaves 2 segments yet calls back, and
  // the add then makes 3. Unlike the setters above, set_beat_snap_division calls back although it
  // is called directly. The drag expects 2 calls for its two dragged events.
  const Case cases[] = {
      {"delete at 2 segments", [&] { click(kDelete); }, 1},
      {"add", [&] { click(kAdd); }, 1},
      {"double click on point 0", [&] { click(at(0, 0), 2); }, 1},
      {"division", [&] { view->set_beat_snap_division(16.0f); }, 1},
      {"drag of a point",
       [&] {
         send(NSLeftMouseDown, at(1, 0.5));
         send(NSLeftMouseDragged, at(1.2, 0.25));
         send(NSLeftMouseDragged, at(1.1, 0.25));
         send(NSLeftMouseUp, at(1.1, 0.25));
       },
       2},
  };
  for (const Case& c : cases) {
    host->calls.clear();
    c.edit();
    EXPECT_EQ(host->calls.size(), c.calls) << c.what;
    for (NSObject* sender : host->senders) EXPECT_EQ(sender, view.get()) << c.what;
  }
  EXPECT_EQ(view->curve().number_of_segments(), 3u);
  // The drag ends at 1.1, which is no multiple of the quarter beat that this division gives, so
  // the point stays where the mouse left it and is not snapped.
  EXPECT_FLOAT_EQ(view->curve().curve_point(1).x, 1.1f);
  while (view->curve().number_of_segments() < 100) view->add_segment_to_end();
  host->calls.clear();
  click(kAdd);  // refused at 100, still one callback
  EXPECT_EQ(view->curve().number_of_segments(), 100u);
  EXPECT_EQ(host->calls.size(), 1u);
}

TEST_F(EnvelopeViews, APasteAcrossViewsKeepsTheDivisionAndCallsBackThenSyncs) {
  view->set_beat_snap_division(64.0f);  // "1/64": 16 steps per beat
  // The finer division has shortened the default segments to a quarter beat each, so 0.125 lies
  // inside the first one.
  view->set_curve_point(1, 0.125f, 0.75f);
  click(kCopy);
  auto other = add<KV_ExtendedEnvelopeView>(NSMakeRect(0, 150, 410, 126));
  other->set_callback(&RecordingHost::changed, host.get());
  other->set_ui_sync_callback(&RecordingHost::synced, host.get());
  float synced = 0;
  // Reads the division from the sender during the callback itself, which shows that the pasted
  // division is already in place when the sync call arrives. A check after the click could not
  // tell that.
  struct Sync : NSObject {
    float* division;
    void seen(NSObject* sender) {
      *division = dynamic_cast<KV_ExtendedEnvelopeView*>(sender)->export_beat_snap_division();
    }
  };
  auto sync = std::make_shared<Sync>();
  sync->division = &synced;
  host->calls.clear();
  // The paste happens on the press. The release is sent separately so that the button's pressed
  // state can be checked in between.
  send(NSLeftMouseDown, NSMakePoint(kPaste.x, kPaste.y + 150));
  EXPECT_EQ(host->calls, (std::vector<std::string>{"changed", "synced"}));
  EXPECT_TRUE(other->paste_button_pressed());
  send(NSLeftMouseUp, NSMakePoint(kPaste.x, kPaste.y + 150));
  EXPECT_FALSE(other->paste_button_pressed());
  EXPECT_EQ(other->export_beat_snap_division(), 16.0f);
  EXPECT_EQ(other->curve().curve_points(), view->curve().curve_points());

  other->set_ui_sync_callback(&Sync::seen, sync.get());
  view->set_beat_snap_division(16.0f);  // "1/16": 4 steps
  click(kCopy);
  click(NSMakePoint(kPaste.x, kPaste.y + 150));
  EXPECT_EQ(synced, 4.0f);
}

TEST_F(EnvelopeViews, PastingWithoutACurveChangesNothingLogsNothingButShowsTheButtonPressed) {
  testing::internal::CaptureStderr();
  // No copy precedes this press, and the runtime directory is new. The release is left out so that
  // the button is still down when it is checked.
  send(NSLeftMouseDown, kPaste);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(host->calls.empty());
  EXPECT_TRUE(view->paste_button_pressed());
  // A default-constructed curve is what a new view starts with, so equality here means that the
  // paste left the points alone.
  EXPECT_EQ(view->curve().curve_points(), EnvelopeCurve().curve_points());
}

TEST_F(EnvelopeViews, TheGridHasOneLinePerSnapStepAndTheCurveLoopsAcrossTheGraph) {
  view->set_beats(8.0);
  view->set_beat_snap_division(8.0f);  // 2 steps per beat; the curve now ends at beat 4
  const NSBezierPath& grid = view->beats_divisions_path();
  // 8 beats at 2 steps each give 16 step lines; the path holds two more subpaths besides them.
  EXPECT_EQ(moves(grid), 16 + 2);
  NSPoint last[1];
  // A step line takes two elements, a move and a line, so element 2 * 15 is the start of the
  // sixteenth line. With the graph 400 px wide from x = 5, the last step falls on 5 + 400.
  grid.elementAtIndex(2 * 15, last);
  EXPECT_DOUBLE_EQ(last[0].x, 405.0);  // the right edge of the graph
  // A period of 200 px on a 400 px graph: the curve and the copies at k = 1, 2.
  EXPECT_EQ(moves(view->curve_path()), 3);
  EXPECT_FALSE(std::isnan(view->curve_path().controlPointBounds().origin.x));
}

// Each vertical line of the beat grid (white at 0.6 over the graph's dark
// fill) shows on screen as one grid-coloured pixel column, the one nearest to
// it, for any graph width, beats, division and offset of the view in its
// window. The last line lies on the graph's right edge, under its border.
TEST(EnvelopeGrid, EveryLineReachesTheScreenOnePixelWideAtItsNearestColumn) {
  struct Case {
    double graph_width, beats;
    float popup_value;  // the beat pop-up's 2^index: popup_value / 4 steps per beat
    NSPoint offset;
  };
  const Case cases[] = {
      {486, 8, 8, {16, 16}},  // an editor's envelope at "1/8": 16 lines 30.375 px apart
      {486, 8, 4, {16, 16}},  // at "1/4": 8 lines
      {486, 8, 8, {16.5, 16.5}},      {400, 4, 16, {0.25, 0.75}}, {333, 5.5, 16, {0.7, 0.3}},
      {250, 3.3f, 64, {10.125, 3.5}}, {120, 30, 8, {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    WidgetWindow place;
    auto view = place.add<KV_ExtendedEnvelopeView>(NSMakeRect(c.offset.x, c.offset.y, c.graph_width + 10, 126));
    view->set_beats(c.beats);
    view->set_beat_snap_division(c.popup_value);
    view->mouseEntered(nullptr);  // the grid shows while the pointer is over the view
    place.window->display();
    auto pixels = place.window->backingImage();

    const double steps = c.beats * c.popup_value / 4, spacing = c.graph_width / steps;
    const double left = c.offset.x + 5;  // the graph's left edge in the window
    const int row = pixels->pixelsHigh() - 1 - static_cast<int>(c.offset.y + 21 + 0.75 / 1.75 * 100);  // level 0.5
    std::vector<int> expected, drawn;
    for (int k = 1; k <= static_cast<int>(steps); ++k)
      if (k * spacing < c.graph_width - 1) expected.push_back(static_cast<int>(std::floor(left + k * spacing)));
    for (int x = static_cast<int>(std::ceil(left)); x < static_cast<int>(left + c.graph_width) - 1; ++x)
      if (pixels->pixelAt(x, row).r > 100) drawn.push_back(x);
    EXPECT_EQ(drawn, expected) << c.graph_width << " px, " << c.beats << " beats, " << c.popup_value << " at "
                               << c.offset.x << "," << c.offset.y;
  }
}

TEST_F(EnvelopeViews, TheCurveIsDrawnWhereItsPointsAre) {
  view->set_curve_point(1, 1.0f, 1.0f);
  view->draw_graph();
  auto rep = view->bitmapImageRepForCachingDisplayInRect(view->bounds());
  view->cacheDisplayInRect(view->bounds(), *rep);
  NSPoint top = at(1, 1.0);
  auto pixel = rep->pixelAtPoint(static_cast<int>(top.x), static_cast<int>(top.y));
  EXPECT_GT(pixel.b, 150) << "the curve's blue at its peak";
  // Same column as the peak but lower down: a dark pixel here shows that the area under the curve
  // is not filled with its colour.
  auto empty = rep->pixelAtPoint(static_cast<int>(top.x), static_cast<int>(at(1, 0.25).y));
  EXPECT_LT(empty.b, 60) << "the dark background below it";
}

}  // namespace kv_widgets_test
