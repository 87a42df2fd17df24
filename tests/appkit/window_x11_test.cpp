// A real window on an X server (Xvfb): X11 mouse events reach the view and
// the pixels on screen follow what the view draws.
#include "TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
// Last: Xlib defines macros (None, Bool) that clash with names in the headers above.
#include "xvfb_session.h"
// Last: Xlib defines macros (None, Bool) that clash with names in other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {
struct ClickView : NSView {
  using NSView::NSView;
  std::shared_ptr<NSColor> color = NSColor::redColor();
  NSPoint clickedAt{-1, -1};
  std::string typed;
  CGFloat scrolled = 0;
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(NSEvent* event) override { typed += event->characters(); }
  void scrollWheel(NSEvent* event) override { scrolled += event->deltaY(); }
  void drawRect(NSRect) override {
    color->setFill();
    NSRectFill(bounds());
  }
  void mouseDown(NSEvent* event) override {
    clickedAt = convertPoint(event->locationInWindow(), nullptr);
    color = NSColor::blueColor();
    setNeedsDisplay(true);
  }
};

// The viewable top-level window of the given size (width 0: of any width), 0
// when there is none.
Window findWindow(Display* d, int width, int height) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
        (width == 0 || attributes.width == width) && attributes.height == height)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

void click(Display* d, Window target, int x, int y, unsigned button = Button1) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.window = target;
    event.xbutton.button = button;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    XSendEvent(d, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  XFlush(d);
}

unsigned long pixelOf(Display* d, Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;  // the window is gone
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return pixel;
}

unsigned long pixelOnScreen(Display* d, int x, int y) { return pixelOf(d, DefaultRootWindow(d), x, y); }

// The menu window of the height given (3 rows of 18 unless said) once it is
// drawn down to its grey bottom edge; 0 when it does not come. The waits are
// long (10 s each) so that a loaded machine cannot fail a test; they end as
// soon as it is there.
Window drawnMenu(Display* d, int height = 54) {
  for (int i = 0; i < 5000; ++i, usleep(2000)) {
    if (Window menu = findWindow(d, 0, height)) {
      for (int j = 0; j < 5000; ++j, usleep(2000)) {
        unsigned long blue = pixelOf(d, menu, 40, height - 1) & 0xff;
        if (blue > 0x60 && blue < 0xa0) return menu;
      }
      return 0;
    }
  }
  return 0;
}

// Where a window lies on the screen.
XRectangle onScreen(Display* d, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(a.width),
          static_cast<unsigned short>(a.height)};
}

// The connection of a user process: a window the tests ask about may be
// destroyed before the question reaches the server, an error that only
// means it is gone.
Display* openAsUser(const std::string& display) {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return XOpenDisplay(display.c_str());
}

// The user gives up: a click beside the menu closes it, then the user leaves
// with the code given.
[[noreturn]] void dismissAndExit(Display* d, Window menu, int code) {
  click(d, menu, -5, -5);
  XCloseDisplay(d);
  _exit(code);
}

// Waits until the menu shown is no longer the one given (it closed).
void waitUntilClosed(Display* d, Window menu, int height) {
  for (int i = 0; i < 5000 && findWindow(d, 0, height) == menu; ++i) usleep(2000);
}

void sendPointer(Display* d, Window target, int type, int x, int y) {
  XEvent event{};
  event.xany.type = type;
  event.xany.window = target;
  if (type == MotionNotify) {
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.same_screen = True;
  } else {
    event.xbutton.button = Button1;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
  }
  long mask = type == MotionNotify ? PointerMotionMask : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
  XSendEvent(d, target, False, mask, &event);
}

struct ClickCountView : NSView {
  using NSView::NSView;
  std::vector<NSInteger> clicks;
  void mouseDown(NSEvent* event) override { clicks.push_back(event->clickCount()); }
};

// The application on a display of its own, with a borderless window (so that
// it sits exactly where it was asked to: there is no window manager here).
struct X11Window : ::testing::Test {
  xvfb_session::Xvfb server{640, 480};
  NSApplication* app = NSApplication::sharedApplication();
  std::shared_ptr<NSWindow> window;
  void SetUp() override {
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    setenv("DISPLAY", server.display.c_str(), 1);
    ASSERT_TRUE(app->openDisplay());
    window =
        std::make_shared<NSWindow>(NSMakeRect(0, 380, 200, 100), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
  }
  void TearDown() override {
    if (window) window->close();
    window.reset();
    app->closeDisplay();
  }
};
}  // namespace

TEST_F(X11Window, ShowsTheViewTreeTakesMouseInputAndRedrawsWhatIsDirty) {
  Display* probe = XOpenDisplay(server.display.c_str());
  ASSERT_TRUE(probe);

  NSRect screen = NSScreen::mainScreen()->frame();
  EXPECT_EQ(screen.size, NSMakeSize(640, 480));
  auto view = std::make_shared<ClickView>(NSMakeRect(0, 0, 200, 100));
  window->setContentView(view);
  window->makeKeyAndOrderFront(nullptr);

  auto pumpUntil = [&](auto done) {
    for (int i = 0; i < 5000 && !done(); ++i) {  // up to 10 s on a loaded machine
      XSync(probe, False);
      app->updateWindows();
      usleep(2000);
    }
    return done();
  };
  EXPECT_TRUE(pumpUntil([&] { return pixelOnScreen(probe, 100, 50) == 0xff0000; }));

  Window target = findWindow(probe, 200, 100);
  ASSERT_NE(target, 0u);
  click(probe, target, 30, 20);  // 20 pixels below the top edge
  EXPECT_TRUE(pumpUntil([&] { return view->clickedAt.x >= 0; }));
  EXPECT_EQ(view->clickedAt, NSMakePoint(30.5, 79.5));
  EXPECT_TRUE(pumpUntil([&] { return pixelOnScreen(probe, 100, 50) == 0x0000ff; }));

  click(probe, target, 30, 20, Button4);  // the wheel turned up once
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.window = target;
  key.xkey.keycode = XKeysymToKeycode(probe, XK_5);
  key.xkey.same_screen = True;
  XSendEvent(probe, target, False, KeyPressMask, &key);
  XFlush(probe);
  EXPECT_TRUE(pumpUntil([&] { return view->typed == "5" && view->scrolled == 1; }));
  XCloseDisplay(probe);
}

TEST_F(X11Window, PopUpMenusRunModallyInTheirOwnWindow) {
  auto popUp = std::make_shared<NSPopUpButton>(NSMakeRect(10, 40, 120, 20));
  popUp->addItemsWithTitles({"Lowpass", "Band\xffpass", "Highpass"});  // one title is not UTF-8
  window->contentView()->addSubview(popUp);
  window->makeKeyAndOrderFront(nullptr);

  // Another client plays the user: it waits for the menu and clicks its third row.
  pid_t user = fork();
  ASSERT_GE(user, 0);
  if (user == 0) {
    Display* d = openAsUser(server.display);
    Window menu = d ? drawnMenu(d) : 0;
    if (!menu) _exit(1);
    click(d, menu, 40, 2 * 18 + 9);
    XCloseDisplay(d);
    _exit(0);
  }
  alarm(30);  // a menu that never closes fails the test instead of hanging it
  popUp->cell()->performClickWithFrame(popUp->frame(), window->contentView().get());
  alarm(0);
  int status = 0;
  waitpid(user, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user saw " << WEXITSTATUS(status);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "Highpass");
}

TEST_F(X11Window, AWindowMayOutliveTheDisplayItWasShownOn) {
  window->makeKeyAndOrderFront(nullptr);
  app->closeDisplay();
  window->setTitle("headless now");
  window->display();
  window->close();
  window.reset();
}

// Records that its window was about to close.
struct CloseRecorder : NSObject, NSWindowDelegate {
  int closes = 0;
  void windowWillClose(NSNotification*) override { ++closes; }
};

TEST_F(X11Window, AWindowAnotherClientDestroysClosesAsFromItsCloseBox) {
  Display* probe = XOpenDisplay(server.display.c_str());
  ASSERT_TRUE(probe);
  auto recorder = std::make_shared<CloseRecorder>();
  window->setDelegate(recorder.get());
  window->makeKeyAndOrderFront(nullptr);
  Window target = 0;
  for (int i = 0; i < 5000 && !target; ++i, usleep(2000)) target = findWindow(probe, 200, 100);
  ASSERT_NE(target, 0u);
  XDestroyWindow(probe, target);
  XSync(probe, False);
  for (int i = 0; i < 5000 && window->isVisible(); ++i, usleep(2000)) app->updateWindows();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(recorder->closes, 1);
  // What the window does from now on reaches no X window, and raises no X error.
  window->setTitle("gone");
  window->makeKeyAndOrderFront(nullptr);
  window->display();
  window->close();
  window->setDelegate(nullptr);
  XCloseDisplay(probe);
}

TEST_F(X11Window, ASecondPressFarFromTheFirstIsANewClickWhereverThePointerMovedBetween) {
  Display* probe = XOpenDisplay(server.display.c_str());
  ASSERT_TRUE(probe);
  auto view = std::make_shared<ClickCountView>(NSMakeRect(0, 0, 200, 100));
  window->setContentView(view);
  window->makeKeyAndOrderFront(nullptr);
  Window target = 0;
  for (int i = 0; i < 5000 && !target; ++i, usleep(2000)) target = findWindow(probe, 200, 100);
  ASSERT_NE(target, 0u);
  click(probe, target, 10, 50);
  sendPointer(probe, target, MotionNotify, 150, 50);
  click(probe, target, 150, 50);  // 140 px from the first press
  click(probe, target, 151, 50);  // beside the second
  XSync(probe, False);
  for (int i = 0; i < 5000 && view->clicks.size() < 3; ++i, usleep(2000)) app->updateWindows();
  EXPECT_EQ(view->clicks, (std::vector<NSInteger>{1, 1, 2}));
  XCloseDisplay(probe);
}

TEST_F(X11Window, MenusOpenWhereTheWindowIsNowAndOtherWindowsKeepTheirEventsMeanwhile) {
  Display* probe = XOpenDisplay(server.display.c_str());
  ASSERT_TRUE(probe);
  auto popUp = std::make_shared<NSPopUpButton>(NSMakeRect(10, 40, 120, 20));
  popUp->addItemsWithTitles({"Lowpass", "Bandpass", "Highpass"});
  auto pressed = std::make_shared<RecordingView>(NSMakeRect(150, 0, 50, 100));
  window->contentView()->addSubview(popUp);
  window->contentView()->addSubview(pressed);
  window->makeKeyAndOrderFront(nullptr);
  Window target = 0;
  for (int i = 0; i < 5000 && !target; ++i, usleep(2000)) target = findWindow(probe, 200, 100);
  ASSERT_NE(target, 0u);
  XMoveWindow(probe, target, 300, 200);
  XSync(probe, False);
  send(*window, NSLeftMouseDown, {160, 50});  // the press that opens the menu

  // The user: checks that the menu lies below the moved pop-up (its top-left
  // at 300 + 10, 200 + 100 - 60), releases the opening click over the
  // window, closes the window from the window manager, then picks a row.
  pid_t user = fork();
  ASSERT_GE(user, 0);
  if (user == 0) {
    Display* d = openAsUser(server.display);
    Window menu = d ? drawnMenu(d) : 0;
    if (!menu) _exit(1);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, menu, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    Window main = findWindow(d, 200, 100);
    sendPointer(d, main, ButtonRelease, 160, 50);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = main;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, main, False, NoEventMask, &close);
    XSync(d, False);
    usleep(100000);  // the menu has read them before the pick
    click(d, menu, 40, 9);
    XCloseDisplay(d);
    _exit(x == 310 && y == 240 ? 0 : 3);
  }
  alarm(30);
  popUp->cell()->performClickWithFrame(popUp->frame(), window->contentView().get());
  alarm(0);
  int status = 0;
  waitpid(user, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user saw " << WEXITSTATUS(status);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "Lowpass");
  for (int i = 0; i < 5000 && window->isVisible(); ++i, usleep(2000)) app->updateWindows();
  EXPECT_EQ(pressed->log, (std::vector<std::string>{"down", "up 10,49"}));
  EXPECT_FALSE(window->isVisible());
  XCloseDisplay(probe);
}

TEST_F(X11Window, AMenuAtTheScreensCornerIsMovedUpAndLeftOntoItAndEveryItemCanBeChosen) {
  // The pop-up fills a window in the bottom-right corner; one title is wider than the pop-up.
  window->setFrame(NSMakeRect(520, 0, 120, 30), false);
  auto popUp = std::make_shared<NSPopUpButton>(NSMakeRect(0, 5, 120, 20));
  const std::vector<std::string> titles = {"EE", "OO", "I",  "U",  "ER",
                                           "UH", "E",  "OW", "AE", "A Harmonic Generator title"};
  popUp->addItemsWithTitles(titles);
  window->contentView()->addSubview(popUp);
  window->makeKeyAndOrderFront(nullptr);
  const int height = static_cast<int>(titles.size()) * 18;

  // The user opens the menu once per item and picks that item; each time
  // the menu must lie on the screen, touching its right and bottom edges.
  pid_t user = fork();
  ASSERT_GE(user, 0);
  if (user == 0) {
    Display* d = openAsUser(server.display);
    for (int item = 0; d && item < static_cast<int>(titles.size()); ++item) {
      Window menu = drawnMenu(d, height);
      if (!menu) _exit(1);
      XRectangle r = onScreen(d, menu);
      if (r.x + r.width != 640 || r.y + r.height != 480 || r.width <= 120) dismissAndExit(d, menu, 2);
      click(d, menu, 20, item * 18 + 9);
      waitUntilClosed(d, menu, height);
    }
    if (d) XCloseDisplay(d);
    _exit(d ? 0 : 1);
  }
  alarm(60);
  std::vector<NSInteger> chosen;
  for (size_t item = 0; item < titles.size(); ++item) {
    popUp->cell()->performClickWithFrame(popUp->frame(), window->contentView().get());
    chosen.push_back(popUp->indexOfSelectedItem());
  }
  alarm(0);
  int status = 0;
  waitpid(user, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user saw " << WEXITSTATUS(status);
  EXPECT_EQ(chosen, (std::vector<NSInteger>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(X11Window, AMenuTallerThanTheScreenScrollsWhileThePointerRestsOnItsArrow) {
  auto popUp = std::make_shared<NSPopUpButton>(NSMakeRect(10, 40, 120, 20));
  for (int i = 1; i <= 40; ++i) popUp->addItemWithTitle("Item " + std::to_string(i));
  window->contentView()->addSubview(popUp);
  window->makeKeyAndOrderFront(nullptr);
  const int rows = 480 / 18, height = rows * 18;

  // The user rests the pointer on the bottom row (the down arrow) until the
  // last item has scrolled into it, highlighted, and picks it.
  pid_t user = fork();
  ASSERT_GE(user, 0);
  if (user == 0) {
    Display* d = openAsUser(server.display);
    Window menu = d ? drawnMenu(d, height) : 0;
    if (!menu) _exit(1);
    XRectangle r = onScreen(d, menu);
    if (r.y < 0 || r.y + r.height > 480) dismissAndExit(d, menu, 2);
    const int bottom = height - 9;
    sendPointer(d, menu, MotionNotify, 40, bottom);
    XFlush(d);
    bool highlighted = false;
    for (int i = 0; i < 5000 && !highlighted; ++i, usleep(2000))
      highlighted = pixelOf(d, menu, 100, bottom) == 0x4073d9;  // the highlight, where the arrow was
    if (!highlighted) dismissAndExit(d, menu, 3);
    click(d, menu, 40, bottom);
    XCloseDisplay(d);
    _exit(0);
  }
  alarm(30);
  popUp->cell()->performClickWithFrame(popUp->frame(), window->contentView().get());
  alarm(0);
  int status = 0;
  waitpid(user, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the user saw " << WEXITSTATUS(status);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "Item 40");
}
