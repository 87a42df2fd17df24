// kvhost edit end to end on an X server of the test's own (Xvfb): the user
// drags a point of envelope 1 and steps a panel pop-up with X11 input, then
// closes the window; the saved preset holds the new record and parameter,
// and kvhost render with it plays the drawn curve.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hosted_effect.h"
#include "preset_file.h"
#include "sequence_properties.h"
#include "sequence_record.h"
#include "wav_file.h"
#include "xvfb_session.h"
// Last: Xlib defines macros (None, Bool) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

using namespace xvfb_session;

struct Folder {
  fs::path path = fs::temp_directory_path() / ("kv-dorn-edit-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

TEST(DornEditWindow, DraggedPointAndPanelChangeAreSavedAndPlayed) {
  Xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Folder folder;
  const std::string preset = (folder.path / "edited.aupreset").string();

  // Sequence 1 plays its curve; the editor shows the effect's default: points
  // at beats 0, 1 and 2, level 0, on a graph of 8 beats across 486 px and
  // levels -0.25 .. 1.5 over 110 px, at (21, 661) in the view.
  // cairo keeps a block of its X11 shared-memory pool past the display's close
  // (a large window draws through it); the leak checker of a sanitizer build
  // is told so for kvhost edit.
  const fs::path suppressions = folder.path / "lsan.supp";
  std::ofstream(suppressions) << "leak:libcairo.so\n";
  setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
  pid_t editor = spawn({KVHOST_PATH, "edit", "Dorn", "--set", "53=2", "--save", preset}, server.display);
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
  // The stages pop-up's right arrow (frame 800, 32, 96 x 22): "One" becomes "Two".
  pointer(d, window, ButtonPress, 800 + 96 - 3, from_top(43));
  pointer(d, window, ButtonRelease, 800 + 96 - 3, from_top(43));
  close_window(d, window);
  XCloseDisplay(d);
  ASSERT_EQ(wait_for(editor), 0);
  ASSERT_TRUE(fs::exists(preset));

  // One second of constant 0.5 through the effect with the saved preset: slot 1
  // passes the input scaled by envelope 1 at tempo 120, so beat 1 (0.5 s)
  // plays the dragged level and beats 0 and 2 silence.
  kvhost::AudioClip input;
  input.channels.assign(1, std::vector<float>(44100, 0.5f));
  const fs::path in = folder.path / "in.wav", out = folder.path / "out.wav";
  kvhost::write_wav(in, input);
  ASSERT_EQ(wait_for(spawn({KVHOST_PATH, "render", "Dorn", "-i", in.string(), "-o", out.string(), "--preset", preset},
                           server.display)),
            0);
  kvhost::AudioClip played = kvhost::read_wav(out);
  ASSERT_GE(played.frame_count(), 44100u);
  EXPECT_NEAR(played.channels[0][22050], 0.5f * dragged_level, 0.05);
  EXPECT_NEAR(played.channels[0][64], 0.0f, 0.01);
  EXPECT_NEAR(played.channels[0][44000], 0.0f, 0.01);

  // The saved preset, restored into an effect of the test's own: the dragged
  // point's record and the panel's change (Effect 1 Stages "Two").
  kvhost::HostedEffect effect(KV_DORN_COMPONENT_PATH);
  effect.configure(44100, 2, 512);
  effect.initialize();
  effect.restore_state(kvhost::read_preset(preset).get(), preset);
  EXPECT_EQ(effect.parameter(9), 1.0f);
  EXPECT_EQ(effect.parameter(53), 2.0f);
  _KV_Dorn_Bezier_Sequence record{};
  UInt32 size = sizeof record;
  ASSERT_EQ(AudioUnitGetProperty(effect.unit(), kSequenceProperty_1, kAudioUnitScope_Global, 0, &record, &size), noErr);
  EXPECT_EQ(record.number_of_segments, 2u);
  EXPECT_NEAR(record.segment_D[1], 1.0f, 0.01);
  EXPECT_NEAR(record.segment_H[1], dragged_level, 0.02);
}

}  // namespace
