// The three editor bundles in one host process: an editor of each open on
// its effect, each bundle's classes its own and apart from the others', and
// a curve copied in one editor pasted into the others with its division,
// and what every drawn editor shows alike.
#include "editor_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Product {
  EditorUnderTest editor;
  const char* controller;  // the controller's class in the interface file
  const char* envelope;    // the envelope view's class
};

const Product kProducts[] = {
    {{KV_DORN_COMPONENT_PATH, "DornViewFactory", "DornView", 68},
     "KV_Dorn_LumbrelController",
     "KV_Dorn_ExtendedEnvelopeView"},
    {{KV_PELL_COMPONENT_PATH, "PellViewFactory", "PellView", 76},
     "KV_Pell_LumbrelController",
     "KV_Pell_ExtendedEnvelopeView"},
    {{KV_VIXV2_COMPONENT_PATH, "VixV2ViewFactory", "VixV2View", 69},
     "KV_Vix_LumbrelController",
     "KV_ExtendedEnvelopeView"},
};
enum { kDorn, kPell, kVix };

std::string bundle_path(const EditorUnderTest& e) {
  return std::string(e.component_path) + "/Contents/Resources/" + e.factory + ".bundle";
}

// One open editor: its effect, view and window.
struct OpenEditor {
  AudioComponentInstance unit = nullptr;
  std::shared_ptr<AUCocoaUIBase> factory;
  std::shared_ptr<NSView> view;
  std::shared_ptr<NSWindow> window;
  std::shared_ptr<NSBundle> bundle;
};

class ThreeEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = fs::temp_directory_path() / ("kv-three-editors-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // a pasteboard of the test's own
    KVRunLoopUseVirtualClock(true);
    for (int p : {kDorn, kPell, kVix}) {
      const EditorUnderTest& e = kProducts[p].editor;
      OpenEditor& open = editors[p];
      AudioComponent component = load_component(e.component_path);
      ASSERT_TRUE(component) << e.component_path;
      ASSERT_EQ(AudioComponentInstanceNew(component, &open.unit), noErr);
      ASSERT_EQ(AudioUnitInitialize(open.unit), noErr);
      std::string path = bundle_path(e);
      CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             static_cast<CFIndex>(path.size()), true);
      open.factory = EditorFixture<_KV_Dorn_Bezier_Sequence>::factory_from(url, e.factory);
      CFRelease(url);
      ASSERT_TRUE(open.factory) << e.factory;
      open.view = open.factory->uiViewForAudioUnit(open.unit, NSMakeSize(0, 0));
      ASSERT_TRUE(open.view) << e.factory;
      open.window = std::make_shared<NSWindow>(open.view->frame(), NSTitledWindowMask, NSBackingStoreBuffered, false);
      open.window->setContentView(open.view);
      open.bundle = NSBundle::bundleWithPath(path);
    }
    pump();
  }
  void TearDown() override {
    for (OpenEditor& open : editors) {
      open.window.reset();
      open.view.reset();
      open.factory.reset();
      pump();
      if (open.unit) AudioComponentInstanceDispose(open.unit);
    }
    KVRunLoopUseVirtualClock(false);
    unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(runtime);
  }

  static void pump() { KVRunLoopAdvanceVirtualClock(0.1); }

  // Envelope 1 and its controls, at the same place in all three editors.
  NSView* envelope(int p) const {
    for (const auto& subview : editors[p].view->subviews())
      if (subview->frame() == kEnvelope) return subview.get();
    return nullptr;
  }
  void click(int p, NSPoint at) {
    for (NSEventType type : {NSLeftMouseDown, NSLeftMouseUp}) {
      auto event = NSEvent::mouseEvent(type, at, 0, 1, editors[p].window.get());
      editors[p].window->sendEvent(event.get());
    }
    pump();
  }
  // The envelope's buttons along its bottom edge: add at 19 px from the
  // left, copy and paste at 48 and 19 px from the right.
  void add_segment(int p) { click(p, NSMakePoint(kEnvelope.origin.x + 19, kEnvelope.origin.y + 10)); }
  void copy(int p) { click(p, NSMakePoint(NSMaxX(kEnvelope) - 48, kEnvelope.origin.y + 10)); }
  void paste(int p) { click(p, NSMakePoint(NSMaxX(kEnvelope) - 19, kEnvelope.origin.y + 10)); }
  void finer_snap(int p) { click(p, NSMakePoint(NSMaxX(kBeatPopUp) - 3, NSMidY(kBeatPopUp))); }

  template <class Record>
  Record record(int p) const {
    Record r{};
    UInt32 size = sizeof r;
    EXPECT_EQ(AudioUnitGetProperty(editors[p].unit, kSequenceProperty_1, kAudioUnitScope_Global, 0, &r, &size), noErr);
    return r;
  }

  static constexpr NSRect kEnvelope{{16, 640}, {496, 136}};
  static constexpr NSRect kBeatPopUp{{272, 784}, {72, 20}};
  static constexpr NSRect kHiddenBeatMenu{{272, 784}, {10, 10}};
  fs::path runtime;
  OpenEditor editors[3];
};

TEST_F(ThreeEditors, EachBundlesClassesAreItsOwnAndOnlyItsEntryIsSeen) {
  for (int p : {kDorn, kPell, kVix}) {
    NSClassRegistry& registry = editors[p].bundle->classRegistry();
    const NSClassRegistry::Entry* own = registry.find(kProducts[p].envelope);
    ASSERT_TRUE(own && envelope(p)) << kProducts[p].editor.factory;
    EXPECT_TRUE(own->isInstance(envelope(p)));
    void* library =
        dlopen((bundle_path(kProducts[p].editor) + "/Contents/Linux/" + kProducts[p].editor.factory + ".so").c_str(),
               RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_TRUE(library);
    for (int q : {kDorn, kPell, kVix}) {
      std::string entry = std::string(kProducts[q].editor.factory) + "Entry";
      EXPECT_EQ(dlsym(library, entry.c_str()) != nullptr, p == q) << kProducts[p].editor.factory << " " << entry;
      if (p == q) continue;
      // Another bundle's objects are no instances of this bundle's classes,
      // and this bundle knows none of the other's controller.
      EXPECT_FALSE(own->isInstance(envelope(q))) << kProducts[p].envelope << " of " << kProducts[q].envelope;
      EXPECT_FALSE(registry.find(kProducts[q].controller)) << kProducts[q].controller;
    }
    dlclose(library);
  }
}

TEST_F(ThreeEditors, ACurveCopiedInDornPastesIntoVixV2AndPellWithItsDivision) {
  add_segment(kDorn);
  finer_snap(kDorn);  // from the effect's "1/4" to "1/8": two steps per beat
  auto dorn = record<_KV_Dorn_Bezier_Sequence>(kDorn);
  ASSERT_EQ(dorn.number_of_segments, 3u);
  ASSERT_EQ(dorn.segment_beat_division, 2.0f);
  copy(kDorn);
  paste(kVix);
  paste(kPell);
  auto vix = record<_KV_Vix_Bezier_Sequence>(kVix);
  auto pell = record<_KV_Pell_Bezier_Sequence>(kPell);
  EXPECT_EQ(vix.number_of_segments, 3u);
  EXPECT_EQ(vix.segment_beat_division, 2.0f);
  EXPECT_EQ(pell.number_of_segments, 3u);
  EXPECT_EQ(pell.segment_beat_division, 2.0f);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(vix.segment_D[i], dorn.segment_D[i]) << i;
    EXPECT_EQ(vix.segment_H[i], dorn.segment_H[i]) << i;
    EXPECT_EQ(pell.segment_C[i], dorn.segment_C[i]) << i;
    EXPECT_EQ(pell.segment_P[i], dorn.segment_P[i]) << i;
  }
  EXPECT_EQ(vix.sequence_duration, dorn.sequence_duration);
  // The pasting editors' beat pop-ups follow the pasted division.
  for (int p : {kVix, kPell})
    for (const auto& subview : editors[p].view->subviews())
      if (auto* button = dynamic_cast<NSPopUpButton*>(subview.get()); button && subview->frame() == kHiddenBeatMenu) {
        EXPECT_EQ(button->titleOfSelectedItem(), "1/8") << kProducts[p].editor.factory;
      }
}

// A pixel's relative luminance, as contrast ratios weigh it.
double luminance(NSBitmapImageRep::Pixel p) {
  auto linear = [](uint8_t c) {
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}

double contrast(NSBitmapImageRep::Pixel a, NSBitmapImageRep::Pixel b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// In every drawn editor: each envelope strip's beat and amplitude sliders
// carry a label at their left (light text on the strip, in the 40 px before
// each slider), every beat pop-up's line colour (its border, and its title)
// reads at 4.5:1 or better on the box behind it, and the slot matrix sits
// in the middle of the panel row it drives.
TEST_F(ThreeEditors, StripSlidersAreLabelledSnapValuesReadAndTheSlotMatrixSitsInItsPanelRow) {
  for (int p : {kDorn, kPell, kVix}) {
    const char* name = kProducts[p].editor.factory;
    auto pixels = draw(*editors[p].view);
    for (int x : {16, 560})
      for (int y : {640, 472, 304, 136}) {
        for (int label : {60, 244}) {
          int ink = 0;
          for (int dx = 0; dx < 40; ++dx)
            for (int dy = 5; dy < 16; ++dy) {
              NSBitmapImageRep::Pixel px = pixels->pixelAtPoint(x + label + dx, y + dy);
              ink += px.r > 150 && px.g > 150 && px.b > 150;
            }
          EXPECT_GT(ink, 20) << name << ": the strip at " << x << "," << y << ", label at " << label;
        }
        // The beat pop-up (frame x + 256, y + 144, 72 x 20) on its box (x + 252, y + 142, 80 x 24).
        const int middle = y + 154;
        EXPECT_GE(contrast(pixels->pixelAtPoint(x + 256, middle), pixels->pixelAtPoint(x + 254, middle)), 4.5)
            << name << ": the beat pop-up at " << x << "," << y;
      }
    NSRect matrix{}, row{};
    for (const auto& subview : editors[p].view->subviews()) {
      if (dynamic_cast<NSMatrix*>(subview.get())) matrix = subview->frame();
      if (!subview->isHidden() && subview->frame().origin == NSMakePoint(304, 32)) row = subview->frame();
    }
    EXPECT_EQ(NSMidY(matrix), NSMidY(row)) << name;
  }
}

}  // namespace
