// The VixV2 visualiser, compiled in under a namespace of the test's own and
// loading its window from the "RuvidoFullScreen" interface file beside the
// test: the display captured and covered while it is shown, given back when
// a key closes it; the composition loaded anew on every start and stop.
#include "RuvidoBigTimeController.h"
#include "RuvidoBigTimeWindow.h"

#include <AppKit/AppKit.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreGraphics/KVDisplayTesting.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSNumber.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using kv_visualiser_test::RuvidoBigTimeController;
using kv_visualiser_test::RuvidoBigTimeWindow;

namespace {

namespace fs = std::filesystem;

// Each test gets a new controller and a new scratch folder, but the display capture, the cursor
// state and the failure switches belong to the process, so TearDown has to put them back.
class Visualiser : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before the first call of window(), which loads the interface file.
    RuvidoBigTimeController::register_class(NSBundle::mainBundle()->classRegistry());
    // The process id keeps test processes running at the same time out of each other's folders.
    folder = fs::temp_directory_path() / ("kv-visualiser-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Tunnel.qtz") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>rootPatch</key><string>Tunnel</string></dict></plist>
)";
    // This file exists but cannot be parsed. Missing.qtz, used further down, is never written, so
    // the two names cover bad content and an absent file.
    std::ofstream(folder / "Broken.qtz") << "not a composition";
    controller = std::make_shared<RuvidoBigTimeController>();
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
    // window for null.
    ASSERT_TRUE(controller->window()) << NSNib::lastError();
    window = controller->window();
  }
  void TearDown() override {
    // Closing gives the display and the cursor back. A test that ends with the window still shown
    // would otherwise hand a captured display to the next one.
    if (window && window->isVisible()) window->close();
    KVDisplaySetCaptureFails(false);
    KVDisplaySetReleaseFails(false);
    fs::remove_all(folder);
  }

  // Only sets the path; loading waits for showWindow or run_composition. The local string goes
  // away on return, so the controller must hold its own reference.
  void use_composition(const char* file) {
    auto path = NSString::stringWithUTF8String((folder / file).c_str());
    controller->set_path_to_composition(path.get());
  }
  // What the controller logs while it shows the window.
  std::string show() {
    // GoogleTest allows one stderr capture at a time, so show() must not be called inside another.
    testing::internal::CaptureStderr();
    controller->showWindow(nullptr);
    return testing::internal::GetCapturedStderr();
  }
  void press_key() {
    // The event goes straight to the window instead of through a queue, so its effects can be
    // checked as soon as this returns.
    auto event = NSEvent::keyEvent(NSKeyDown, "q", 0, window);
    window->sendEvent(event.get());
  }
  void mouse(NSEventType type, NSPoint at) {
    auto event = NSEvent::mouseEvent(type, at, 0, 1, window);
    window->sendEvent(event.get());
  }
  // Null if the content view is of another class. The window keeps ownership of the view.
  QCView* composition() const { return dynamic_cast<QCView*>(window->contentView().get()); }

  fs::path folder;
  std::shared_ptr<RuvidoBigTimeController> controller;
  // Borrowed from the controller, and valid only while the controller lives.
  NSWindow* window = nullptr;
};

TEST_F(Visualiser, TheWindowIsBorderlessShadowlessAndItsDelegateIsTheController) {
  EXPECT_TRUE(dynamic_cast<RuvidoBigTimeWindow*>(window));
  EXPECT_EQ(window->styleMask(), NSBorderlessWindowMask);
  EXPECT_EQ(window->backingType(), NSBackingStoreBuffered);
  EXPECT_EQ(window->level(), NSStatusWindowLevel);
  EXPECT_FALSE(window->hasShadow());
  EXPECT_FALSE(window->isOpaque());
  EXPECT_EQ(window->alphaValue(), 1.0);
  EXPECT_TRUE(window->canBecomeKeyWindow());
  EXPECT_EQ(window->delegate(), controller.get());
  EXPECT_EQ(controller->ruvido_view, composition());
  EXPECT_FALSE(controller->is_trippable);
  // Whatever style a file asks for, the window is borderless.
  RuvidoBigTimeWindow titled(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask | NSClosableWindowMask,
                             NSBackingStoreRetained, true);
  EXPECT_EQ(titled.styleMask(), NSBorderlessWindowMask);
  EXPECT_EQ(titled.backingType(), NSBackingStoreBuffered);
}

TEST_F(Visualiser, ShownItCoversTheScreenHidesTheCursorAndRunsTheCompositionWithItsInputs) {
  use_composition("Tunnel.qtz");
  auto inputs = std::make_shared<NSDictionary>(NSDictionary::Storage{{"speed", NSNumber::numberWithFloat(2.5f)}});
  controller->set_composition_parameters(inputs.get());
  EXPECT_EQ(show(), "");
  EXPECT_TRUE(CGDisplayIsCaptured(kCGDirectMainDisplay));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->frame(), NSScreen::mainScreen()->frame());
  EXPECT_EQ(window->level(), CGShieldingWindowLevel());
  EXPECT_EQ(window->backgroundColor()->redComponent(), 0.0);
  EXPECT_TRUE(NSCursor::isHidden());
  EXPECT_TRUE(controller->is_trippable);
  ASSERT_TRUE(composition()->isRendering());
  // The cast gives null for a missing input as well as for one that is not a number, hence the
  // assertion before it is read.
  auto* speed = dynamic_cast<NSNumber*>(composition()->valueForInputKey("speed"));
  ASSERT_TRUE(speed);
  EXPECT_EQ(speed->floatValue(), 2.5f);

  // Clicks and drags reach the window and change nothing.
  mouse(NSLeftMouseDown, NSMakePoint(400, 300));
  mouse(NSLeftMouseDragged, NSMakePoint(600, 500));
  mouse(NSLeftMouseUp, NSMakePoint(600, 500));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(composition()->isRendering());
  EXPECT_TRUE(CGDisplayIsCaptured(kCGDirectMainDisplay));

  // Any key closes it: rendering stops, the cursor shows, the display is free.
  press_key();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(composition()->isRendering());
  EXPECT_FALSE(NSCursor::isHidden());
  EXPECT_FALSE(CGDisplayIsCaptured(kCGDirectMainDisplay));
  EXPECT_TRUE(controller->is_trippable);  // stopping loads the composition again
}

TEST_F(Visualiser, AFailedCaptureIsLoggedAndChangesNothing) {
  use_composition("Tunnel.qtz");
  KVDisplaySetCaptureFails(true);
  EXPECT_EQ(show(), "Error: Couldn't capture the main display!\n");
  EXPECT_FALSE(window->isVisible());
  // Still the size it has before being shown; a successful show would have stretched it to the
  // screen's frame.
  EXPECT_EQ(window->frame().size, NSMakeSize(640, 360));
  EXPECT_EQ(window->level(), NSStatusWindowLevel);
  EXPECT_FALSE(NSCursor::isHidden());
  EXPECT_FALSE(composition()->isRendering());
  // Still false although Tunnel.qtz is loadable: after a failed capture the composition is not
  // loaded at all.
  EXPECT_FALSE(controller->is_trippable);
}

TEST_F(Visualiser, ACompositionThatDoesNotLoadIsLoggedAndLeavesTheWindowBlack) {
  use_composition("Tunnel.qtz");
  // Loads a good composition first so that is_trippable starts out true. The Broken.qtz pass then
  // shows a failed load turning it false; by the Missing.qtz pass it is false already.
  controller->run_composition(true);
  EXPECT_TRUE(controller->is_trippable);
  for (const char* file : {"Broken.qtz", "Missing.qtz"}) {
    use_composition(file);
    EXPECT_NE(show().find("Error: Composition loading failed"), std::string::npos) << file;
    EXPECT_FALSE(controller->is_trippable) << file;
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(composition()->isRendering());
    EXPECT_TRUE(NSCursor::isHidden());
    // Closing in every pass frees the display, so the next file starts from an uncaptured one.
    press_key();
    EXPECT_FALSE(CGDisplayIsCaptured(kCGDirectMainDisplay));
  }
}

TEST_F(Visualiser, AFailedReleaseIsLogged) {
  use_composition("Tunnel.qtz");
  show();
  // Switched on only after the window is shown, so the capture succeeds and just the release
  // fails.
  KVDisplaySetReleaseFails(true);
  testing::internal::CaptureStderr();
  window->close();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Couldn't release the display(s)!\n");
  EXPECT_FALSE(NSCursor::isHidden());
  KVDisplaySetReleaseFails(false);
  // The failed close left the display captured, and TearDown closes only a visible window, so the
  // test releases it by hand.
  EXPECT_EQ(CGDisplayRelease(CGMainDisplayID()), kCGErrorSuccess);
}

// The new value is retained before the old one is let go, so handing the
// controller the object it already holds as its only owner keeps it alive.
TEST_F(Visualiser, SettingTheValueHeldAgainKeepsIt) {
  auto inputs = std::make_shared<NSDictionary>(NSDictionary::Storage{{"speed", NSNumber::numberWithInt(3)}});
  controller->set_composition_parameters(inputs.get());
  // Without this the test's own reference would keep the dictionary alive and hide a setter that
  // lets go too early.
  inputs.reset();
  controller->set_composition_parameters(controller->composition_parameters.get());
  ASSERT_TRUE(controller->composition_parameters);
  EXPECT_EQ(controller->composition_parameters->count(), 1u);

  use_composition("Tunnel.qtz");
  controller->set_path_to_composition(controller->path_to_composition.get());
  ASSERT_TRUE(controller->path_to_composition);
  EXPECT_EQ(controller->path_to_composition->UTF8String(), (folder / "Tunnel.qtz").string());
  controller->set_composition_parameters(nullptr);
  EXPECT_FALSE(controller->composition_parameters);
}

}  // namespace
