// The factory and the editor view: independent editors per load, the
// product's log line for a missing interface file, the z-order of each
// envelope's controls, and what a drawn editor shows.
#include "dorn_editor_fixture.h"
#include "editor_drawing.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using View = DornEditor;

// A copy of the editor bundle in a folder of the test's own, which the test may change.
struct BundleCopy {
  fs::path root = fs::temp_directory_path() / ("kv-dorn-editor-" + std::to_string(getpid()));
  fs::path bundle = root / "DornViewFactory.bundle";
  BundleCopy() {
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(KV_DORN_EDITOR_BUNDLE, bundle, fs::copy_options::recursive);
  }
  ~BundleCopy() { fs::remove_all(root); }
  CFURLRef url() const {
    std::string path = bundle.string();
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), true);
  }
};

TEST_F(View, TwoLoadsGiveTwoEditorsThatMeetOnlyThroughTheEffect) {
  open_editor();
  std::shared_ptr<NSView> second = factory->uiViewForAudioUnit(unit, NSMakeSize(0, 0));
  ASSERT_TRUE(second);
  ASSERT_NE(second, view);
  EXPECT_NE(second->subviews().front(), view->subviews().front());
  auto* second_split = [&] {
    for (const auto& subview : second->subviews())
      if (subview->frame() == frames.at("split_stereo_checkbox")) return dynamic_cast<NSButton*>(subview.get());
    return static_cast<NSButton*>(nullptr);
  }();
  ASSERT_TRUE(second_split);

  click("split_stereo_checkbox");  // in the first editor
  EXPECT_EQ(parameter(4), 1.0f);
  EXPECT_EQ(second_split->state(), NSOnState);  // the second follows the effect's event
}

TEST_F(View, TheFactoryKeepsNoViewOfAnEarlierLoadAndAMissingInterfaceFileGivesNoViewAndTheLogLine) {
  BundleCopy copy;
  CFURLRef url = copy.url();
  std::shared_ptr<AUCocoaUIBase> copied = factory_from(url, "DornViewFactory");
  CFRelease(url);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->description(), "Kavlorin: Dorn");
  EXPECT_EQ(copied->interfaceVersion(), 0u);
  std::shared_ptr<NSView> first = copied->uiViewForAudioUnit(unit, NSMakeSize(0, 0));
  ASSERT_TRUE(first);

  fs::remove(copy.bundle / "Contents/Resources/DornView.json");
  testing::internal::CaptureStderr();
  std::shared_ptr<NSView> second = copied->uiViewForAudioUnit(unit, NSMakeSize(0, 0));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(second);
  EXPECT_NE(log.find("Dorn: Fatal Error. Unable to load nib for view."), std::string::npos) << log;
  first.reset();
  pump();
}

TEST_F(View, NoEnvelopeCoversItsOwnPopUpOrSliders) {
  open_editor();
  auto place = [&](const std::string& id) {
    NSView* w = widget(id);
    const auto& subviews = view->subviews();
    return std::find_if(subviews.begin(), subviews.end(), [&](const auto& v) { return v.get() == w; }) -
           subviews.begin();
  };
  for (int n = 1; n <= 8; ++n) {
    std::string envelope = "sequencer_View_" + std::to_string(n);
    for (const char* control : {"_beat_popup", "_beat_slider", "_amplitude_slider"})
      EXPECT_GT(place(envelope + control), place(envelope)) << envelope << control;
  }
}

TEST_F(View, TheBackgroundImageFillsTheView) {
  open_editor();
  auto pixels = draw(*view);
  // The corners and the gap between the two columns of sequences hold no control.
  ASSERT_NO_FATAL_FAILURE(expect_background_at(*pixels, KV_DORN_EDITOR_BUNDLE "/Contents/Resources/Grey-ui-brushed.png",
                                               {NSMakePoint(2, 2), NSMakePoint(1101, 2), NSMakePoint(2, 877),
                                                NSMakePoint(1101, 877), NSMakePoint(548, 400), NSMakePoint(600, 128)}));
}

TEST_F(View, ADrawnEditorShowsThePresetsCurveWhereItRuns) {
  open_editor();
  auto plain = draw(*view);
  view.reset();
  window.reset();

  ASSERT_EQ(set_triangle_on_sequence_one(), noErr);
  open_editor();
  auto drawn = draw(*view);
  expect_triangle_drawn(*plain, *drawn);
}

}  // namespace
