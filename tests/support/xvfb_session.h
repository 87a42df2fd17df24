#pragma once
// An X server of the test's own (Xvfb), the commands a test runs on it, and
// the X11 input it sends to an editor's window. Shared by the window tests.
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
// Last: Xlib defines macros (None, Bool) that clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xvfb_session {

constexpr int kWidth = 1104, kHeight = 880;  // the editor view's size

// Starts Xvfb and stops it at the end. The display number is the test's own
// pick, away from the low numbers other servers on a shared machine take; a
// server that does not answer as ours (its number was taken meanwhile) is
// stopped and another number tried.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  explicit Xvfb(int screen_width = 1280, int screen_height = 1024) : width(screen_width), height(screen_height) {
    for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
      start(":" + std::to_string(1000 + (getpid() * 7 + attempt * 131) % 30000));
      if (!display.empty() && !answers()) stop();
    }
  }
  ~Xvfb() { stop(); }

 private:
  int width, height;  // the screen a server of ours has: how it is told from another's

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
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      execl("/usr/bin/Xvfb", "Xvfb", number.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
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
    bool ours = DisplayWidth(d, DefaultScreen(d)) == width && DisplayHeight(d, DefaultScreen(d)) == height;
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
inline pid_t spawn(const std::vector<std::string>& words, const std::string& display) {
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

inline int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The viewable top-level window of the editor's size once the editor has
// drawn into it; 0 after 10 s without one.
inline Window drawn_editor(Display* d) {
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

inline void pointer(Display* d, Window w, int type, int x, int y) {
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

inline void close_window(Display* d, Window w) {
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
inline int from_top(double y) { return kHeight - static_cast<int>(y); }

}  // namespace xvfb_session
