#pragma once
// What the kvhost edit window tests share: a folder of the test's own, the
// edit the user makes in the window with X11 input (a point of envelope 1
// dragged, a panel pop-up stepped, the window closed; values typed into
// fields), and what the saved preset holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosted_effect.h"
#include "preset_file.h"
#include "sequence_properties.h"
#include "sequence_record.h"
#include "xvfb_session.h"
// Last: Xlib's key symbols.
#include <X11/keysym.h>

namespace edit_window_steps {

namespace fs = std::filesystem;

struct Folder {
  fs::path path = fs::temp_directory_path() / ("kv-edit-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
  std::string preset() const { return (path / "edited.aupreset").string(); }
};

constexpr double kDraggedLevel = 0.8;

// In the editor's window: drags envelope 1's point at beat 1 from level 0 up
// to kDraggedLevel, clicks the right arrow of the panel pop-up (at y 32, 22
// high) whose right edge is at `popup_right`, and closes the window. The
// editor shows the effect's default curve: points at beats 0, 1 and 2,
// level 0, on a graph of 8 beats across 486 px and levels -0.25 .. 1.5 over
// 110 px, at (21, 661) in the view.
inline void drag_point_step_popup_and_close(const std::string& display, int popup_right) {
  using namespace xvfb_session;
  Display* d = XOpenDisplay(display.c_str());
  ASSERT_TRUE(d) << display;
  Window window = drawn_editor(d);
  ASSERT_NE(window, 0u);
  const int point_x = 21 + 486 / 8, point_y = from_top(661 + 0.25 / 1.75 * 110);
  const int target_y = from_top(661 + (kDraggedLevel + 0.25) / 1.75 * 110);
  pointer(d, window, ButtonPress, point_x, point_y);
  for (int y = point_y - 10; y > target_y; y -= 10) pointer(d, window, MotionNotify, point_x, y);
  pointer(d, window, MotionNotify, point_x, target_y);
  pointer(d, window, ButtonRelease, point_x, target_y);
  pointer(d, window, ButtonPress, popup_right - 3, from_top(43));
  pointer(d, window, ButtonRelease, popup_right - 3, from_top(43));
  close_window(d, window);
  XCloseDisplay(d);
}

// Key presses into the window, one per character ("\t" is Tab).
inline void type_keys(Display* d, Window w, const std::string& text) {
  for (char c : text) {
    KeySym sym = c == '\t' ? XK_Tab : static_cast<KeySym>(c);  // printable ASCII keysyms are the characters
    for (int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.window = w;
      event.xkey.keycode = XKeysymToKeycode(d, sym);
      event.xkey.same_screen = True;
      XSendEvent(d, w, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(d, False);
    usleep(20000);
  }
}

// In the editor's window: clicks the Output Level field (frame 320, 824,
// 64 x 22), types 0.5, leaves it with Tab for the Wet/Dry Mix field, types
// 0.25 there and closes the window without pressing Return.
inline void type_two_levels_and_close(const std::string& display) {
  using namespace xvfb_session;
  Display* d = XOpenDisplay(display.c_str());
  ASSERT_TRUE(d) << display;
  Window window = drawn_editor(d);
  ASSERT_NE(window, 0u);
  pointer(d, window, ButtonPress, 352, from_top(835));
  pointer(d, window, ButtonRelease, 352, from_top(835));
  type_keys(d, window, "0.5\t0.25");
  close_window(d, window);
  XCloseDisplay(d);
}

// The saved preset, restored into an effect of the test's own.
inline void restore_saved(kvhost::HostedEffect& effect, const std::string& preset) {
  effect.configure(44100, 2, 512);
  effect.initialize();
  effect.restore_state(kvhost::read_preset(preset).get(), preset);
}

// Sequence 1's record holds the dragged point: two segments, the first
// ending at beat 1 on the dragged level.
template <class Record>
void expect_dragged_point(kvhost::HostedEffect& effect) {
  Record record{};
  UInt32 size = sizeof record;
  ASSERT_EQ(AudioUnitGetProperty(effect.unit(), kSequenceProperty_1, kAudioUnitScope_Global, 0, &record, &size), noErr);
  EXPECT_EQ(record.number_of_segments, 2u);
  EXPECT_NEAR(record.segment_D[1], 1.0f, 0.01);
  EXPECT_NEAR(record.segment_H[1], kDraggedLevel, 0.02);
}

}  // namespace edit_window_steps
