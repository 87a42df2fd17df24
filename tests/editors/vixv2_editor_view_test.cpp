// VixV2's factory and editor view: the product's log line for a missing
// interface file, what a drawn editor shows, and the tab order, which takes
// effect once the view is in a window.
#include "vixv2_editor_fixture.h"
#include "editor_drawing.h"

// The editor view as the VixV2 bundle compiles it (its namespace is the
// bundle's): the test hands the effect again to the view in its window, as
// a host does that attaches the effect again. Only virtual operations are
// called, so nothing of the bundle is linked in.
#include "KV_EditorController.h"
#include "KV_EditorView.h"

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using View = VixEditor;

const std::string kEditorBundle = KV_VIXV2_COMPONENT_PATH "/Contents/Resources/VixV2ViewFactory.bundle";

// Hands the unit to the editor view's controller, as the view's setAU: does.
// The bundle's classes carry no type information that this test could link
// against, so the sanitizer's check of the dynamic type is left out here.
__attribute__((no_sanitize("vptr"))) void attach_again(NSView* view, AudioUnit unit) {
  static_cast<kv_vix_editor::KV_EditorView*>(view)->controller->setAU(unit);
}

TEST_F(View, AMissingInterfaceFileGivesNoViewAndTheProductsLogLine) {
  fs::path root = fs::temp_directory_path() / ("kv-vix-editor-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::path bundle = root / "VixV2ViewFactory.bundle";
  fs::copy(kEditorBundle, bundle, fs::copy_options::recursive);
  fs::remove(bundle / "Contents/Resources/VixV2View.json");
  std::string path = bundle.string();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         static_cast<CFIndex>(path.size()), true);
  auto copy = factory_from(url, "VixV2ViewFactory");
  CFRelease(url);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->description(), "Kavlorin: Vix-V2");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(copy->uiViewForAudioUnit(unit, NSMakeSize(0, 0)));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Vix: Fatal Error. Unable to load nib for view."), std::string::npos) << log;
  fs::remove_all(root);
}

TEST_F(View, TheBackgroundImageFillsTheViewAndARecordsCurveIsDrawnWhereItRuns) {
  open_editor();
  auto plain = draw(*view);
  ASSERT_NO_FATAL_FAILURE(expect_background_at(
      *plain, kEditorBundle + "/Contents/Resources/Vix-ui-brushed.png",
      {NSMakePoint(2, 2), NSMakePoint(1101, 2), NSMakePoint(2, 877), NSMakePoint(1101, 877), NSMakePoint(548, 400)}));

  ASSERT_EQ(set_triangle_on_sequence_one(), noErr);
  pump();
  auto drawn = draw(*view);
  expect_triangle_drawn(*plain, *drawn);
}

// The factory hands the effect to the view before the host puts it in a
// window; the tab order takes effect once the view is in one, and again on
// each later hand-over of the effect. Tab then runs through the panel's
// fields: the chains as set, and where a chain ends (the matrix takes no
// key focus) the window's reading order.
TEST_F(View, TheTabOrderTakesEffectOnceTheViewIsInAWindow) {
  open_editor();
  NSView* matrix = widget("lfo_filter_selector_matrix");
  EXPECT_FALSE(window->autorecalculatesKeyViewLoop());
  EXPECT_EQ(window->initialFirstResponder(), widget("output_level_tf"));
  EXPECT_EQ(window->firstResponder(), matrix);
  const std::vector<std::pair<const char*, const char*>> next = {{"output_level_tf", "wet_level_tf"},
                                                                 {"wet_level_tf", "beats_per_minute_tf"},
                                                                 {"beats_per_minute_tf", "sync_to_host_checkbox"},
                                                                 {"filter_frequency_tf", "filter_q_tf"},
                                                                 {"filter_q_tf", "lfo_beats_tf"},
                                                                 {"lfo_rate_tf", "lfo_phase_tf"},
                                                                 {"lfo_phase_tf", "lfo_depth_tf"},
                                                                 {"lfo_depth_tf", "lfo_filter_selector_matrix"}};
  for (const auto& [from, to] : next) EXPECT_EQ(widget(from)->nextKeyView(), widget(to)) << from;

  std::vector<NSResponder*> focus;
  for (int i = 0; i < 7; ++i) {
    auto tab = NSEvent::keyEvent(NSKeyDown, "\t", 0, window.get());
    window->sendEvent(tab.get());
    focus.push_back(window->firstResponder());
  }
  std::vector<NSResponder*> expected;
  for (const char* id : {"filter_frequency_tf", "filter_q_tf", "lfo_beats_tf", "lfo_rate_tf", "lfo_phase_tf",
                         "lfo_depth_tf", "filter_frequency_tf"})
    expected.push_back(widget(id));
  EXPECT_EQ(focus, expected);

  window->setAutorecalculatesKeyViewLoop(true);
  window->makeFirstResponder(nullptr);
  attach_again(view.get(), unit);
  EXPECT_FALSE(window->autorecalculatesKeyViewLoop());
  EXPECT_EQ(window->firstResponder(), matrix);
}

}  // namespace
