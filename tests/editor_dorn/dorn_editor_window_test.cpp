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
// Last: Xlib defines macros (None, Bool) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1104, kHeight = 880;  // the editor view's size

// Starts Xvfb and stops it at the end. The display number is the test's own
// pick, away from the low numbers other servers on a shared machine take; a
// server that does not answer as ours (its number was taken meanwhile) is
// stopped and another number tried.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  Xvfb() {
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
      start(":" + std::to_string(1000 + (getpid() * 7 + attempt * 131) % 30000));
      if (!display.empty() && !answers()) stop();
    }
  }
  ~Xvfb() { stop(); }

 private:
  void start(const std::string& number) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server dies with a test that crashes
      if (getppid() != parent) _exit(127);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      close(ready[0]);
      std::string fd = std::to_string(ready[1]);
      execl("/usr/bin/Xvfb", "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    char buffer[32] = {};
    ssize_t n = read(ready[0], buffer, sizeof buffer - 1);  // Xvfb writes the number once it listens
    close(ready[0]);
    if (n > 0) display.assign(":").append(buffer, static_cast<size_t>(n - (buffer[n - 1] == '\n')));
  }
  bool answers() const {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    bool ours = DisplayWidth(d, DefaultScreen(d)) == 1280 && DisplayHeight(d, DefaultScreen(d)) == 1024;
    XCloseDisplay(d);
    return ours;
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
    display.clear();
  }
};

// Runs a command with the display set; returns its pid.
pid_t spawn(const std::vector<std::string>& words, const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The viewable top-level window of the editor's size once the editor has
// drawn into it; 0 after 10 s without one.
Window drawn_editor(Display* d) {
  for (int i = 0; i < 5000; ++i, usleep(2000)) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned c = 0; c < count; ++c) {
      XWindowAttributes a;
      XGetWindowAttributes(d, children[c], &a);
      if (a.map_state == IsViewable && a.width == kWidth && a.height == kHeight) found = children[c];
    }
    if (children) XFree(children);
    if (!found) continue;
    XImage* image = XGetImage(d, found, 2, 2, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    if (pixel != 0) return found;  // the brushed background, not the bare window
  }
  return 0;
}

void pointer(Display* d, Window w, int type, int x, int y) {
  XEvent event{};
  event.xany.type = type;
  event.xany.window = w;
  if (type == MotionNotify) {
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.state = Button1Mask;
    event.xmotion.same_screen = True;
  } else {
    event.xbutton.button = Button1;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
  }
  long mask = type == MotionNotify ? PointerMotionMask : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
  XSendEvent(d, w, False, mask, &event);
  XSync(d, False);
  usleep(20000);  // one event per pass of the editor's loop
}

void close_window(Display* d, Window w) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, w, False, NoEventMask, &close);
  XSync(d, False);
}

// Window pixel rows count from the top; the editor's y from the bottom.
int from_top(double y) { return kHeight - static_cast<int>(y); }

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
