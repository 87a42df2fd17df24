// kvhost edit end to end on an X server of the test's own (Xvfb), for the
// editor this test is built for: the user drags a point of envelope 1 and
// steps the panel's type pop-up with X11 input, then closes the window; the
// saved preset holds the new record and parameter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hosted_effect.h"
#include "preset_file.h"
#include "sequence_properties.h"
#include "sequence_record.h"
#include "xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using namespace xvfb_session;

struct Folder {
  fs::path path = fs::temp_directory_path() / ("kv-edit-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

TEST(KV_EDIT_WINDOW_SUITE, ADraggedPointAndAPanelChangeAreSaved) {
  Xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Folder folder;
  const std::string preset = (folder.path / "edited.aupreset").string();

  // The editor shows the effect's default curve: points at beats 0, 1 and 2,
  // level 0, on a graph of 8 beats across 486 px and levels -0.25 .. 1.5
  // over 110 px, at (21, 661) in the view. cairo keeps a block of its X11
  // shared-memory pool past the display's close; a sanitizer build's leak
  // checker is told so for kvhost edit.
  const fs::path suppressions = folder.path / "lsan.supp";
  std::ofstream(suppressions) << "leak:libcairo.so\n";
  setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
  pid_t editor = spawn({KVHOST_PATH, "edit", KV_EFFECT, "--save", preset}, server.display);
  unsetenv("LSAN_OPTIONS");
  Display* d = XOpenDisplay(server.display.c_str());
  ASSERT_TRUE(d) << server.display;
  Window window = drawn_editor(d);
  ASSERT_NE(window, 0u);
  const int point_x = 21 + 486 / 8, point_y = from_top(661 + 0.25 / 1.75 * 110);
  const double dragged_level = 0.8;
  const int target_y = from_top(661 + (dragged_level + 0.25) / 1.75 * 110);
  pointer(d, window, ButtonPress, point_x, point_y);
  for (int y = point_y - 10; y > target_y; y -= 10) pointer(d, window, MotionNotify, point_x, y);
  pointer(d, window, MotionNotify, point_x, target_y);
  pointer(d, window, ButtonRelease, point_x, target_y);
  // The panel's type pop-up (at x 304, y 32, 22 high): its right arrow steps
  // slot 1's type from 0 to 1.
  pointer(d, window, ButtonPress, 304 + KV_TYPE_MENU_WIDTH - 3, from_top(43));
  pointer(d, window, ButtonRelease, 304 + KV_TYPE_MENU_WIDTH - 3, from_top(43));
  close_window(d, window);
  XCloseDisplay(d);
  ASSERT_EQ(wait_for(editor), 0);
  ASSERT_TRUE(fs::exists(preset));

  kvhost::HostedEffect effect(KV_COMPONENT);
  effect.configure(44100, 2, 512);
  effect.initialize();
  effect.restore_state(kvhost::read_preset(preset).get(), preset);
  EXPECT_EQ(effect.parameter(5), 1.0f);  // Effect 1 Type, or Filter Type 1
  KV_RECORD record{};
  UInt32 size = sizeof record;
  ASSERT_EQ(AudioUnitGetProperty(effect.unit(), kSequenceProperty_1, kAudioUnitScope_Global, 0, &record, &size), noErr);
  EXPECT_EQ(record.number_of_segments, 2u);
  EXPECT_NEAR(record.segment_D[1], 1.0f, 0.01);
  EXPECT_NEAR(record.segment_H[1], dragged_level, 0.02);
}

}  // namespace
