// The text slider, the bar slider and the indexed pop-up, driven by events.
#include "KV_IndexedPopUpView.h"
#include "KV_SliderView.h"
#include "KV_TextSliderView.h"
#include "widget_test_support.h"

#include <cmath>

namespace kv_widgets_test {

namespace {
// The sliders take their limits from the field's formatter, so this is how a test sets the range
// that drags and scrolls are held to.
std::shared_ptr<NSNumberFormatter> range(double minimum, double maximum) {
  auto formatter = std::make_shared<NSNumberFormatter>();
  formatter->setMinimum(NSNumber::numberWithDouble(minimum));
  formatter->setMaximum(NSNumber::numberWithDouble(maximum));
  return formatter;
}

// Draws the view anew into its own bitmap, so the pixel shows the view's state at the call without
// the window being displayed first.
NSBitmapImageRep::Pixel centre(NSView& view) {
  auto rep = view.bitmapImageRepForCachingDisplayInRect(view.bounds());
  view.cacheDisplayInRect(view.bounds(), *rep);
  return rep->pixelAt(rep->pixelsWide() / 2, rep->pixelsHigh() / 2);
}
}  // namespace

// WidgetWindow is a base, so it is built before the members and add() can already be used in their
// initialisers. The later fixtures depend on the same order.
struct TextSliders : ::testing::Test, WidgetWindow {
  std::shared_ptr<NSTextField> field = add<NSTextField>(NSMakeRect(10, 10, 60, 20));
  std::shared_ptr<KV_TextSliderView> slider = add<KV_TextSliderView>(NSMakeRect(80, 10, 12, 20));
  // A window point inside the slider, which spans x 80 to 92 and y 10 to 30.
  static constexpr NSPoint kOn{85, 20};

  // The field gets its formatter and value before the slider is attached to it, because the value
  // at binding is the one a double click restores.
  void bind(double value, std::shared_ptr<NSNumberFormatter> formatter) {
    field->setFormatter(std::move(formatter));
    field->setFloatValue(static_cast<float>(value));
    slider->set_field_to_control(field.get());
    slider->set_callback(&RecordingHost::changed, host.get());
  }
};

TEST_F(TextSliders, DragsScrollsAndDoubleClicksChangeTheFieldWithinItsRangeAndCallBack) {
  struct Case {
    const char* what;
    NSEventType down, drag;
    NSUInteger flags;
    // The deltas are those of the drag event, where a negative dy means up. The pointer location
    // itself stays at kOn.
    double dx, dy, start, expected;
  };
  // Right and up both raise the value, at 0.05 a point for this range: (10 + 4) x 0.05 = 0.7, so
  // 1.0 becomes 1.7. Control or the right button makes the step a tenth of that, 0.07. A drag of
  // 400 points would add 20 and stops at the limit instead.
  const Case cases[] = {
      {"right and up", NSLeftMouseDown, NSLeftMouseDragged, 0, 10, -4, 1.0, 1.7},
      {"with Control", NSLeftMouseDown, NSLeftMouseDragged, NSControlKeyMask, 10, -4, 1.0, 1.07},
      {"right button", NSRightMouseDown, NSRightMouseDragged, 0, 10, -4, 1.0, 1.07},
      {"left and down", NSLeftMouseDown, NSLeftMouseDragged, 0, -10, 4, 1.0, 0.3},
      {"past the maximum", NSLeftMouseDown, NSLeftMouseDragged, 0, 400, 0, 9.5, 10.0},
      {"past the minimum", NSLeftMouseDown, NSLeftMouseDragged, 0, 0, 400, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    bind(c.start, range(0, 10));
    host->senders.clear();
    send(c.down, kOn);
    EXPECT_TRUE(slider->mouse_is_down()) << c.what;
    send(c.drag, kOn, 1, c.flags, c.dx, c.dy);
    EXPECT_NEAR(field->floatValue(), c.expected, 1e-6) << c.what;
    // The sender is the field, not the slider. A single entry also shows that the press alone
    // sends nothing, since the list was cleared before it.
    EXPECT_EQ(host->senders, std::vector<NSObject*>{field.get()}) << c.what;
    send(c.down == NSLeftMouseDown ? NSLeftMouseUp : NSRightMouseUp, kOn);
    EXPECT_FALSE(slider->mouse_is_down()) << c.what;
  }
  bind(2.0, range(0, 10));
  host->senders.clear();
  // Only the sign of the scroll counts: 1.0 adds 0.25 and -3.0 takes off the same 0.25. The steps
  // build on each other, from 2.0 to 2.25 and back.
  for (auto [dy, expected] : {std::pair{1.0, 2.25}, {-3.0, 2.0}, {0.0, 2.0}}) {
    scroll(kOn, dy);
    EXPECT_FLOAT_EQ(field->floatValue(), static_cast<float>(expected)) << dy;
  }
  EXPECT_EQ(host->senders.size(), 3u);  // the unchanged value is sent too
  send(NSLeftMouseDown, kOn, 2);        // back to the value at binding
  EXPECT_FLOAT_EQ(field->floatValue(), 2.0f);
}

TEST_F(TextSliders, AFieldWithoutARangeGoesToZeroAndADisabledOneIsLeftButStillSent) {
  bind(5.0, nullptr);
  send(NSLeftMouseDown, kOn);
  send(NSLeftMouseDragged, kOn, 1, 0, 1, 0);
  EXPECT_EQ(field->floatValue(), 0.0f);
  bind(5.0, range(0, 10));
  field->setEnabled(false);
  host->senders.clear();
  // No new press is needed, as the one sent above was never released.
  send(NSLeftMouseDragged, kOn, 1, 0, 10, 0);
  EXPECT_EQ(field->floatValue(), 5.0f);
  EXPECT_EQ(host->senders.size(), 1u);
}

TEST_F(TextSliders, WithoutImagesThePressedSliderIsRedAndTheReleasedOneBlack) {
  // With no images set, the slider paints a plain colour that shows the pressed state.
  slider->set_images(nullptr, nullptr);
  EXPECT_EQ(centre(*slider), (NSBitmapImageRep::Pixel{0, 0, 0, 255}));
  send(NSLeftMouseDown, kOn);
  EXPECT_EQ(centre(*slider), (NSBitmapImageRep::Pixel{255, 0, 0, 255}));
}

// The bar sits at the window's origin, so the y of a mouse point can be read directly as a
// position along the bar.
struct BarSliders : ::testing::Test, WidgetWindow {
  std::shared_ptr<KV_SliderView> bar = add<KV_SliderView>(NSMakeRect(0, 0, 10, 100));
};

TEST_F(BarSliders, AHundredPixelBarRunsFromPosition2To98AndTheMouseStopsShortOfTheEnd) {
  EXPECT_FLOAT_EQ(bar->position_for_value(0), 2.0f);
  EXPECT_FLOAT_EQ(bar->position_for_value(1), 98.0f);
  bar->set_callback(&RecordingHost::changed, host.get());
  // The press at 99 is held to position 97, one short of the end at 98. The track is 98 - 2 = 96
  // long, which gives (97 - 2) / 96 = 95/96.
  send(NSLeftMouseDown, NSMakePoint(5, 99));
  EXPECT_FLOAT_EQ(bar->floatValue(), 95.0f / 96);
  send(NSLeftMouseDragged, NSMakePoint(5, 0.5));  // before the start: ignored, but sent
  EXPECT_FLOAT_EQ(bar->floatValue(), 95.0f / 96);
  EXPECT_EQ(host->senders, (std::vector<NSObject*>{bar.get(), bar.get()}));
  send(NSLeftMouseUp, NSMakePoint(5, 0.5));
  send(NSLeftMouseDown, NSMakePoint(5, 50), 2);  // a double click does nothing
  EXPECT_EQ(host->senders.size(), 2u);
  bar->setFloatValue(0.5f);  // from code: no callback
  EXPECT_EQ(host->senders.size(), 2u);
}

TEST_F(BarSliders, ValuesOutsideTheRangeAreIgnoredAndTheLogScaleReadsTheSameBarAnew) {
  bar->set_minimum_maximum(0.5f, 2.0f);
  bar->setFloatValue(2.0f);
  EXPECT_FLOAT_EQ(bar->position(), 98.0f);
  bar->setFloatValue(2.5f);
  EXPECT_FLOAT_EQ(bar->position(), 98.0f);
  bar->set_minimum_maximum(3.0f, 1.0f);  // refused
  EXPECT_FLOAT_EQ(bar->floatValue(), 2.0f);

  bar->set_minimum_maximum(0.01f, 100.0f);
  // This is the middle of the linear range, 0.01 + 99.99 / 2, and so lands at 2 + 48 = 50.
  bar->setFloatValue(50.005f);
  float position = bar->position();
  EXPECT_NEAR(position, 50.0f, 1e-4);
  // Switching the scale keeps the position and changes the value, the reverse of the turn to
  // horizontal below.
  bar->set_log_scale(true);
  EXPECT_FLOAT_EQ(bar->position(), position);
  EXPECT_NEAR(bar->floatValue(), 1.0f, 1e-5);  // 10^(-2 + 48 x 4 / 96)
  bar->set_horizontal(true);                   // keeps the value along the new extent
  EXPECT_TRUE(bar->horizontal());
  EXPECT_NEAR(bar->floatValue(), 1.0f, 1e-5);
}

TEST_F(BarSliders, TheBarIsFilledFromItsStartUpToTheValueWithTheThumbThere) {
  bar->setFloatValue(0.5f);  // position 50
  auto rep = bar->bitmapImageRepForCachingDisplayInRect(bar->bounds());
  bar->cacheDisplayInRect(bar->bounds(), *rep);
  EXPECT_NEAR(rep->pixelAtPoint(5, 25).a, 77, 2);                                // the indicator: black at alpha 0.3
  EXPECT_EQ(rep->pixelAtPoint(5, 75).a, 0);                                      // above the value: empty
  EXPECT_EQ(rep->pixelAtPoint(5, 49), (NSBitmapImageRep::Pixel{0, 0, 0, 255}));  // the thumb
  EXPECT_EQ(rep->pixelAtPoint(0, 75), (NSBitmapImageRep::Pixel{0, 0, 0, 255}));  // the outline
}

TEST_F(BarSliders, BarsTooShortForATrackAndLogBarsFromZeroStayFinite) {
  // With 2 taken off at each end, a height of 4 leaves a track of length 0, where turning a
  // position into a value could divide by zero.
  auto stub = add<KV_SliderView>(NSMakeRect(0, 0, 10, 4));  // 2w + 2 = 4
  stub->setFloatValue(0.5f);
  EXPECT_TRUE(std::isfinite(stub->floatValue()));
  bar->set_minimum_maximum(0.0f, 10.0f);
  // The logarithm of a minimum of 0 is minus infinity, which must not reach the position, the
  // value or the drawing.
  bar->set_log_scale(true);
  bar->setFloatValue(5.0f);
  EXPECT_TRUE(std::isfinite(bar->position()));
  EXPECT_TRUE(std::isfinite(bar->floatValue()));
  EXPECT_NE(centre(*bar).a, 0);  // draws
}

struct IndexedPopUps : ::testing::Test, WidgetWindow {
  std::shared_ptr<KV_IndexedPopUpView> popUp = add<KV_IndexedPopUpView>(NSMakeRect(100, 100, 80, 16));
  std::shared_ptr<NSPopUpButton> button = std::make_shared<NSPopUpButton>();
  // The pop-up covers x 100 to 180, so these points lie 3 in from either edge, on the arrows, and
  // at the centre.
  static constexpr NSPoint kLeft{103, 108}, kRight{177, 108}, kMiddle{140, 108};
  void SetUp() override {
    button->addItemsWithTitles({"1/4", "1/8", "1/16"});
    popUp->set_menu_button(button.get());
    popUp->set_callback(&RecordingHost::changed, host.get());
  }
  // The chooser is static and outlives the fixture, so it is cleared to keep it from answering for
  // menus in later tests.
  void TearDown() override { NSMenu::setHeadlessChooser(nullptr); }
};

TEST_F(IndexedPopUps, TheArrowsStepThroughTheItemsAndCallBackAlsoAtTheEnds) {
  struct Case {
    NSInteger from;
    NSPoint where;
    NSInteger to;
  };
  // An index of -1 means nothing is selected, and neither arrow moves away from it.
  for (Case c : {Case{0, kLeft, 0}, Case{1, kLeft, 0}, Case{1, kRight, 2}, Case{2, kRight, 2}, Case{-1, kRight, -1},
                 Case{-1, kLeft, -1}}) {
    button->selectItemAtIndex(c.from);
    host->senders.clear();
    send(NSLeftMouseDown, c.where);
    send(NSLeftMouseUp, c.where);
    EXPECT_EQ(popUp->indexOfSelectedItem(), c.to) << c.from << " at " << c.where.x;
    EXPECT_EQ(host->senders, std::vector<NSObject*>{popUp.get()}) << c.from << " at " << c.where.x;
  }
  send(NSLeftMouseDown, kRight, 2);  // a double click only redraws
  EXPECT_EQ(host->senders.size(), 1u);
}

TEST_F(IndexedPopUps, TheMiddleOpensTheMenuAndSelectingFromCodeNeverCallsBack) {
  // Stands in for the user by picking item 2 when the menu opens.
  NSMenu::setHeadlessChooser([](const NSMenu&, NSInteger) { return 2; });
  send(NSLeftMouseDown, kMiddle);
  EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
  EXPECT_EQ(host->senders.size(), 1u);
  popUp->select_index(0);
  EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
  popUp->select_index(3);  // at the item count: nothing
  popUp->select_index(1000);
  EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
  EXPECT_EQ(host->senders.size(), 1u);

  // A pop-up without a menu button reports no items, and neither a click nor select_index calls
  // back.
  auto bare = add<KV_IndexedPopUpView>(NSMakeRect(300, 100, 80, 16));
  bare->set_callback(&RecordingHost::changed, host.get());
  EXPECT_EQ(bare->indexOfSelectedItem(), -1);
  EXPECT_EQ(bare->numberOfItems(), 0u);
  send(NSLeftMouseDown, NSMakePoint(340, 108));
  bare->select_index(0);
  EXPECT_EQ(host->senders.size(), 1u);
}

// The title sits as far below the pop-up's top border as above its bottom
// one (a title without descenders: its ink from cap height to baseline), for
// the heights the editors use.
TEST(IndexedPopUpTitles, TheTitleIsCentredVertically) {
  for (double height : {16.0, 20.0, 22.0}) {
    WidgetWindow place;
    auto popUp = place.add<KV_IndexedPopUpView>(NSMakeRect(0, 0, 120, height));
    auto button = std::make_shared<NSPopUpButton>();
    button->addItemWithTitle("Low Pass");
    popUp->set_menu_button(button.get());
    place.window->display();
    auto pixels = place.window->backingImage();
    // Bitmap rows count from the top while the pop-up lies at the window's bottom, so its rows are
    // the last ones of the image.
    const int rows = static_cast<int>(height), top = pixels->pixelsHigh() - rows;  // the pop-up's top row
    int first = -1, last = -1;
    // The columns leave out 12 at either end, which keeps the arrows from being counted as title
    // ink.
    for (int y = 2; y < rows - 2; ++y)  // inside the 2 px border
      for (int x = 12; x < 108; ++x)
        if (pixels->pixelAt(x, top + y).r < 128) {
          if (first < 0) first = y;
          last = y;
        }
    // Without any ink both rows stay -1 and the margins below would mean nothing, so the test
    // stops here.
    ASSERT_GE(first, 0) << height;
    // The inner rows run from 2 to rows - 3. At height 16, ink in rows 4 to 11 would give 4 - 2 =
    // 2 above and 13 - 11 = 2 below.
    const int above = first - 2, below = rows - 3 - last;
    // One pixel of difference is allowed because an odd number of spare rows cannot be split
    // evenly.
    EXPECT_LE(std::abs(above - below), 1) << height << " px: " << above << " above, " << below << " below";
  }
}

}  // namespace kv_widgets_test
