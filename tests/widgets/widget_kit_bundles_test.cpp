// The three editors' copies of the widget kit in one process: each bundle's
// classes under its own names and apart from the others', images from each
// bundle's own resources, and curves pasted from any editor into any other.
#include "widget_kit_probe.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// One loaded bundle and its answers. Both members stay null when loading fails, so check them
// before use.
struct Probe {
  std::shared_ptr<NSBundle> bundle;
  const WidgetKitProbe* kit = nullptr;
  // Looks the class up in this bundle's own registry. The result is null for an unknown name and
  // also for a registered class that is not a view.
  std::shared_ptr<NSView> make(const char* name, NSRect frame) const {
    const NSClassRegistry::Entry* entry = bundle->classRegistry().find(name);
    return entry ? std::dynamic_pointer_cast<NSView>(entry->create(frame, 0)) : nullptr;
  }
};

// Loads the bundle's code and asks its entry function for the probe. A failure at any step shows
// as a null member of the result, not as an error.
Probe load(const char* path) {
  Probe probe;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                         static_cast<CFIndex>(strlen(path)), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  // Loading the executable runs its static initializers, which register the widget classes, so
  // this has to come before the registry is used.
  if (!bundle || !CFBundleLoadExecutable(bundle)) return probe;
  CFStringRef name = CFStringCreateWithCString(nullptr, "KVWidgetKitProbe", kCFStringEncodingUTF8);
  auto entry = reinterpret_cast<WidgetKitProbeEntry>(CFBundleGetFunctionPointerForName(bundle, name));
  CFRelease(name);
  // The entry function returns null when the bundle could not register its kit, so kit may be null
  // even though the code was loaded.
  probe.kit = entry ? entry() : nullptr;
  probe.bundle = NSBundle::bundleWithPath(path);
  return probe;
}

struct WidgetKitBundles : ::testing::Test {
  Probe dorn = load(KV_DORN_PROBE), pell = load(KV_PELL_PROBE), vix = load(KV_VIX_PROBE);
  std::filesystem::path runtime;
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use kit and
    // bundle without checking them again.
    for (const Probe* p : {&dorn, &pell, &vix}) ASSERT_TRUE(p->kit && p->bundle);
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-kits-XXXXXX").string();
    runtime = mkdtemp(pattern.data());
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
  }
};

// Sends a plain single click, press then release, at a window position; the window finds the view
// under it.
void click(NSWindow& window, NSPoint where) {
  for (NSEventType type : {NSLeftMouseDown, NSLeftMouseUp}) {
    auto event = NSEvent::mouseEvent(type, where, 0, 1, &window);
    window.sendEvent(event.get());
  }
}

}  // namespace

TEST_F(WidgetKitBundles, EachBundleKnowsItsKitByItsOwnNamesAndNoOtherBundlesObjects) {
  EXPECT_STREQ(vix.kit->indexed_popup, "KV_IndexedPopUpView");
  EXPECT_STREQ(vix.kit->envelope, "KV_ExtendedEnvelopeView");
  EXPECT_STREQ(dorn.kit->indexed_popup, "KV_Dorn_IndexedPopUpView");
  EXPECT_STREQ(pell.kit->text_slider, "KV_Pell_TextSliderView");
  for (const Probe* p : {&dorn, &pell, &vix})
    for (const char* name : {p->kit->text_slider, p->kit->bar_slider, p->kit->indexed_popup, p->kit->envelope})
      EXPECT_TRUE(p->make(name, NSMakeRect(0, 0, 100, 40))) << name;
  // Neither another editor's class name nor the process-wide standard registry may know these
  // classes: registration has to stay within the bundle.
  EXPECT_FALSE(dorn.bundle->classRegistry().find("KV_Vix_SliderView"));
  EXPECT_FALSE(NSClassRegistry::standard().find("KV_ExtendedEnvelopeView"));

  auto dornEnvelope = dorn.make(dorn.kit->envelope, NSMakeRect(0, 0, 410, 126));
  auto vixEnvelope = vix.make(vix.kit->envelope, NSMakeRect(0, 0, 410, 126));
  // The classes share one name in the source, but each bundle tests with a dynamic_cast to its own
  // copy. An envelope from another bundle is therefore a foreign type, even though all of them
  // live in one process.
  EXPECT_TRUE(dorn.kit->is_own_envelope(dornEnvelope.get()));
  EXPECT_FALSE(dorn.kit->is_own_envelope(vixEnvelope.get()));
  EXPECT_FALSE(pell.kit->is_own_envelope(dornEnvelope.get()));
  EXPECT_TRUE(vix.kit->has_image(vixEnvelope.get(), "dot"));
  EXPECT_FALSE(dorn.kit->has_image(dornEnvelope.get(), "dot"));  // only VixV2's bundle carries it
}

TEST_F(WidgetKitBundles, ACurveCopiedInOneEditorPastesIntoTheOthersWithItsDivision) {
  auto window =
      std::make_shared<NSWindow>(NSMakeRect(0, 0, 410, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);
  // The envelopes are stacked 130 px apart, so a button at y = 10 in the first is at 140 in the
  // second and 270 in the third.
  std::shared_ptr<NSView> envelopes[] = {dorn.make(dorn.kit->envelope, NSMakeRect(0, 0, 410, 126)),
                                         pell.make(pell.kit->envelope, NSMakeRect(0, 130, 410, 126)),
                                         vix.make(vix.kit->envelope, NSMakeRect(0, 260, 410, 126))};
  for (auto& envelope : envelopes) window->contentView()->addSubview(envelope);
  const Probe* probes[] = {&dorn, &pell, &vix};
  // Dorn's curve on the "1/64" grid (16 steps per beat), made longer with the add button: 3 segments.
  dorn.kit->set_beat_snap_division(envelopes[0].get(), 64.0f);
  // Add comes before copy, so the copied curve has 3 segments and differs from the 2 a new
  // envelope has. A paste that did nothing would show in the comparison.
  click(*window, NSMakePoint(19, 10));
  click(*window, NSMakePoint(362, 10));                                           // copy in Dorn
  for (int target : {1, 2}) click(*window, NSMakePoint(391, 10 + 130 * target));  // paste in Pell and VixV2
  _KV_Vix_Bezier_Sequence copied, pasted;
  // The records are compared byte by byte, so padding or fields that the export leaves alone must
  // start out equal in both.
  std::memset(&copied, 0, sizeof copied);
  dorn.kit->export_record(envelopes[0].get(), &copied);
  for (int target : {1, 2}) {
    std::memset(&pasted, 0, sizeof pasted);
    // Each export goes through the kit of the bundle that made the view; another kit's cast would
    // fail and leave the record zeroed.
    probes[target]->kit->export_record(envelopes[target].get(), &pasted);
    EXPECT_EQ(std::memcmp(&pasted, &copied, sizeof copied), 0) << probes[target]->kit->envelope;
  }
  EXPECT_EQ(copied.number_of_segments, 3u);
  EXPECT_EQ(copied.segment_beat_division, 16.0f);
  // In numbers: 0.25 + 0.25 + 0.0625 = 0.5625 beats.
  EXPECT_FLOAT_EQ(copied.sequence_duration, 2 * 0.25f + 1.0f / 16);  // two quartered segments and one step
}
