/*
 * Checks the application's update pass, its run and stop, and the lookup of bundles. The run loop
 * tests share a fixture that swaps in a virtual clock, so a test can decide when an update pass
 * comes due. The bundle test builds a bundle in a scratch folder and needs no clock.
 */
#include "TestSupport.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/KVRunLoopTesting.h>
#include <fstream>
#include <gtest/gtest.h>

namespace {
struct VirtualClock : ::testing::Test {
  void SetUp() override {
    // Updates scheduled on the real clock by an earlier test would be overdue here.
    NSApplication::sharedApplication()->unscheduleUpdates(CFRunLoopGetCurrent());
    KVRunLoopUseVirtualClock(true);
  }
  void TearDown() override {
    // Updates are dropped before the clock is switched back, since a due time taken from the
    // virtual clock means nothing on the real one.
    NSApplication::sharedApplication()->unscheduleUpdates(CFRunLoopGetCurrent());
    KVRunLoopUseVirtualClock(false);
  }
};
// Reports its own destruction through a flag owned by the caller, which must outlive the object.
struct Watched : NSObject {
  bool* gone;
  explicit Watched(bool* flag) : gone(flag) {}
  ~Watched() override { *gone = true; }
};
}  // namespace

TEST_F(VirtualClock, TheRunLoopPaintsShownWindowsAndDrainsTheAutoreleasePool) {
  auto window = makeWindow(50, 50);
  auto view = std::make_shared<RecordingView>(NSMakeRect(0, 0, 50, 50));
  window->contentView()->addSubview(view);
  window->orderFront(nullptr);  // paints at once
  ASSERT_EQ(view->drawn.size(), 1u);

  bool gone = false;
  // The temporary pointer dies with this statement, so the pool's reference is what keeps the
  // object alive until a drain.
  std::make_shared<Watched>(&gone)->autorelease();
  EXPECT_FALSE(gone);
  view->setNeedsDisplayInRect(NSMakeRect(0, 0, 10, 10));
  KVRunLoopAdvanceVirtualClock(NSApplication::kUpdateInterval / 2);
  EXPECT_EQ(view->drawn.size(), 1u);  // not yet time for a pass
  // The clock now stands at one and a half intervals, past the time of the first pass.
  KVRunLoopAdvanceVirtualClock(NSApplication::kUpdateInterval);
  ASSERT_EQ(view->drawn.size(), 2u);
  EXPECT_EQ(view->drawn[1], NSMakeRect(0, 0, 10, 10));
  EXPECT_TRUE(gone);

  window->orderOut(nullptr);
  view->setNeedsDisplay(true);
  KVRunLoopAdvanceVirtualClock(1.0);
  EXPECT_EQ(view->drawn.size(), 2u);  // hidden windows are not painted
}

TEST_F(VirtualClock, RunReturnsAfterStop) {
  NSApplication* app = NSApplication::sharedApplication();
  CFRunLoopTimerContext context{};
  context.info = app;
  // An interval of 0 makes the timer fire once. It has to be on the loop before run(), which does
  // not return until something calls stop().
  CFRunLoopTimerRef stopper = CFRunLoopTimerCreate(
      nullptr, CFAbsoluteTimeGetCurrent() + 0.5, 0, 0, 0,
      [](CFRunLoopTimerRef, void* info) { static_cast<NSApplication*>(info)->stop(nullptr); }, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), stopper, kCFRunLoopDefaultMode);
  app->run();
  EXPECT_FALSE(app->isRunning());
  CFRelease(stopper);
}

TEST(Bundles, AreFoundByPathByIdentifierAndByTheLibraryThatHoldsAClass) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.path / "Contents/Resources");
  std::ofstream(folder.path / "Contents/Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.kavlorin.test.appkit</string></dict></plist>)";
  std::ofstream(folder.path / "Contents/Resources/Editor.json") << "{}";
  auto bundle = NSBundle::bundleWithPath(folder.path.string());
  ASSERT_TRUE(bundle);
  // A trailing slash must lead to the same bundle object, not to a second one for the same folder.
  EXPECT_EQ(bundle, NSBundle::bundleWithPath(folder.path.string() + "/"));
  EXPECT_EQ(bundle->bundleIdentifier(), "com.kavlorin.test.appkit");
  EXPECT_EQ(NSBundle::bundleWithIdentifier("com.kavlorin.test.appkit"), bundle);
  EXPECT_FALSE(NSBundle::bundleWithIdentifier("com.kavlorin.nothing"));
  EXPECT_EQ(bundle->pathForResource("Editor", "json"), (folder.path / "Contents/Resources/Editor.json").string());
  // Contents/Info.plist does exist one level above Resources, so the empty answer shows that the
  // lookup refuses to climb out of that folder.
  EXPECT_EQ(bundle->pathForResource("../Info", "plist"), "");
  EXPECT_FALSE(NSBundle::bundleWithPath((folder.path / "missing").string()));
  // A class of the AppKit library lives in no bundle of ours: the answer is a bundle, not a crash.
  EXPECT_TRUE(NSBundle::bundleForClass(typeid(NSView)));
  EXPECT_EQ(NSBundle::bundleForClass(typeid(RecordingView)), NSBundle::mainBundle());
}
