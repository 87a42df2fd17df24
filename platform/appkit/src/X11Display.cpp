// The X11 side: a window per NSWindow showing its backing image, input turned
// into NSEvents, and pop-up menus run modally in their own window.
#include <AppKit/NSApplication.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSEvent.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSMenu.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>

#include "PopUpMenuLayout.h"
#include "UTF8Text.h"
#include "WindowBackend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <map>
#include <poll.h>
#include <vector>

namespace kv {
// The hook through which menus reach this file: openDisplay points it at runMenuInX11 and
// closeDisplay clears it.
extern NSInteger (*runMenuOnScreen)(const NSMenu& menu, NSRect frameInWindow, NSView* view, NSInteger highlighted);
}

namespace {

// A window another client destroyed is still drawn to, moved or unmapped
// until its DestroyNotify arrives; those requests fail with BadWindow or
// BadDrawable, and the pixmaps and graphics contexts cairo makes on it with
// BadPixmap or BadGC when it frees them. The window survives them all. Every
// other error goes to the handler there was before.
XErrorHandler errorHandlerBefore = nullptr;
int passOverGoneWindows(Display* display, XErrorEvent* error) {
  switch (error->error_code) {
    case BadWindow:
    case BadDrawable:
    case BadPixmap:
    case BadGC:
      return 0;
  }
  return errorHandlerBefore ? errorHandlerBefore(display, error) : 0;
}

// A steady clock keeps the double-click and menu timing right when the system time is changed.
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class X11Connection;

class X11Backend : public kv::WindowBackend {
 public:
  X11Backend(X11Connection& connection, NSWindow& window);
  ~X11Backend() override;
  void show() override;
  void hide() override;
  void present(cairo_surface_t* backing, NSRect dirty) override;
  void setTitle(const std::string& title) override;
  void setFrame(NSRect frame) override;
  void setCursorHidden(bool hidden) override;

  Window xwindow() const { return xwindow_; }
  NSWindow& window() { return window_; }
  // Where a point of the window (window coordinates, y up) lies on the screen
  // now, asked of the server so that a move of the window is followed.
  void screenPosition(NSPoint point, int* x, int* y) const;
  void exposed();
  void handle(XEvent& event);
  // The connection closed, and its windows and cursors with it: from now on
  // this backend does nothing.
  void disconnect() { connection_ = nullptr; }
  // Another client destroyed the window: the backend lets go of it and does
  // nothing from now on, and the window closes as from its close box, so that
  // what closing it does (ending an edit, saving) still happens.
  void destroyedElsewhere();

 private:
  // X counts rows from the top, the window from the bottom, and the half aims at the pixel's
  // centre: in a window 100 high, row 0 becomes 99.5 and row 99 becomes 0.5.
  NSPoint location(int x, int y) const { return {x + 0.5, window_.frame().size.height - y - 0.5}; }
  // The event lives on the stack and is gone once sendEvent returns.
  void send(NSEvent::Fields fields) {
    NSEvent event(std::move(fields), &window_);
    window_.sendEvent(&event);
  }

  // Not owned; null after disconnect().
  X11Connection* connection_;
  NSWindow& window_;
  Window xwindow_ = 0;
  Cursor invisible_ = 0;
  int lastX_ = 0, lastY_ = 0;    // the last pointer position, for drag distances
  int pressX_ = 0, pressY_ = 0;  // where the last button went down, for double clicks
  unsigned lastButton_ = 0;
  double lastPress_ = 0;
  // Length of the current series of presses; the release reports the same count as its press.
  int clicks_ = 0;
};

class X11Connection : public kv::DisplayConnection {
 public:
  explicit X11Connection(Display* display) : display_(display) {
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XErrorHandler before = XSetErrorHandler(passOverGoneWindows);
    if (before != passOverGoneWindows) errorHandlerBefore = before;
  }
  ~X11Connection() override {
    for (auto& [id, backend] : backends_) backend->disconnect();
    XCloseDisplay(display_);
  }

  std::unique_ptr<kv::WindowBackend> makeBackend(NSWindow& window) override {
    return std::make_unique<X11Backend>(*this, window);
  }

  NSRect screenFrame() const override {
    int screen = DefaultScreen(display_);
    return NSMakeRect(0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen));
  }

  bool dispatchPending() override {
    bool any = false;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      any = true;
      auto found = backends_.find(event.xany.window);
      if (found == backends_.end()) continue;
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
        found->second->window().close();
      else if (event.type == DestroyNotify)
        found->second->destroyedElsewhere();
      else
        found->second->handle(event);
    }
    return any;
  }

  Display* display() const { return display_; }
  Atom deleteWindow() const { return deleteWindow_; }
  void add(X11Backend* backend) { backends_[backend->xwindow()] = backend; }
  void remove(X11Backend* backend) { backends_.erase(backend->xwindow()); }
  void exposeAll() {
    for (auto& [id, backend] : backends_) backend->exposed();
  }

 private:
  Display* display_;
  Atom deleteWindow_;
  // Does not own the backends; the key is the X window id that each event carries.
  std::map<Window, X11Backend*> backends_;
};

X11Backend::X11Backend(X11Connection& connection, NSWindow& window) : connection_(&connection), window_(window) {
  Display* d = connection_->display();
  NSRect frame = window.frame();
  NSRect screen = connection_->screenFrame();
  XSetWindowAttributes attributes{};
  // Borderless windows (full-screen ones) get no decorations from the window manager.
  attributes.override_redirect = window.styleMask() == NSBorderlessWindowMask ? True : False;
  attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                          KeyReleaseMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask;
  // X refuses windows without width or height, so an empty frame still gets one pixel each way.
  int w = std::max(1, static_cast<int>(std::lround(frame.size.width)));
  int h = std::max(1, static_cast<int>(std::lround(frame.size.height)));
  // The frame's origin is its bottom left with y up, while X wants the top edge counted from the
  // top: on a screen 1000 high, a frame at y 100 and 300 high goes to row 600.
  int y = static_cast<int>(std::lround(screen.size.height - NSMaxY(frame)));
  xwindow_ = XCreateWindow(d, DefaultRootWindow(d), static_cast<int>(std::lround(frame.origin.x)), y,
                           static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  Atom protocols[] = {connection_->deleteWindow()};
  // Without this the window manager would not send a close request as a message, and could cut the
  // whole connection instead.
  XSetWMProtocols(d, xwindow_, protocols, 1);
  // Must follow XCreateWindow, because the map is keyed by xwindow_.
  connection_->add(this);
}

X11Backend::~X11Backend() {
  if (!connection_) return;
  // Taken out of the map first, so that events still queued for this window find no backend.
  connection_->remove(this);
  if (invisible_) XFreeCursor(connection_->display(), invisible_);
  XDestroyWindow(connection_->display(), xwindow_);
  XFlush(connection_->display());
}

void X11Backend::destroyedElsewhere() {
  connection_->remove(this);
  connection_ = nullptr;
  window_.close();
}

void X11Backend::show() {
  if (!connection_) return;
  Display* d = connection_->display();
  XMapRaised(d, xwindow_);
  // Window managers leave override-redirect windows alone and give them no keyboard focus, so it
  // is taken here. It has to follow the mapping, since X refuses focus to a window that is not
  // viewable.
  if (window_.styleMask() == NSBorderlessWindowMask) XSetInputFocus(d, xwindow_, RevertToParent, CurrentTime);
  // Xlib buffers requests; the flush makes the window appear now and not at the next read of
  // events.
  XFlush(d);
}

void X11Backend::hide() {
  if (!connection_) return;
  XUnmapWindow(connection_->display(), xwindow_);
  XFlush(connection_->display());
}

void X11Backend::present(cairo_surface_t* backing, NSRect dirty) {
  if (!connection_) return;
  Display* d = connection_->display();
  int w = cairo_image_surface_get_width(backing), h = cairo_image_surface_get_height(backing);
  // The window is wrapped anew for each copy, with the size of the backing image, so no cairo
  // surface has to follow a resize.
  cairo_surface_t* target = cairo_xlib_surface_create(d, xwindow_, DefaultVisual(d, DefaultScreen(d)), w, h);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_surface(cr, backing, 0, 0);
  // SOURCE replaces the pixels; blending would let the old window contents show through
  // transparent parts.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The dirty rectangle has y up and cairo counts down: in an image 200 high, a part at y 10 and
  // 30 high starts at row 160.
  cairo_rectangle(cr, dirty.origin.x, h - NSMaxY(dirty), dirty.size.width, dirty.size.height);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  XFlush(d);
}

// Repaints the whole window from the backing image without asking the views to draw. Does nothing
// while there is no image yet.
void X11Backend::exposed() {
  if (auto backing = window_.backingImage())
    present(backing->surface(), NSMakeRect(0, 0, backing->pixelsWide(), backing->pixelsHigh()));
}

void X11Backend::screenPosition(NSPoint point, int* x, int* y) const {
  int left = static_cast<int>(std::lround(point.x));
  int top = static_cast<int>(std::lround(window_.frame().size.height - point.y));
  Window child = 0;
  // Fails when the connection is closed or the windows are on different screens; the position
  // within the window is then used, so that both results are set in either case.
  if (!connection_ || !XTranslateCoordinates(connection_->display(), xwindow_,
                                             DefaultRootWindow(connection_->display()), left, top, x, y, &child)) {
    *x = left;
    *y = top;
  }
}

void X11Backend::setTitle(const std::string& title) {
  if (!connection_) return;
  XStoreName(connection_->display(), xwindow_, title.c_str());
}

void X11Backend::setFrame(NSRect frame) {
  if (!connection_) return;
  NSRect screen = connection_->screenFrame();
  // Same flip of y and same minimum of one pixel as in the constructor.
  XMoveResizeWindow(connection_->display(), xwindow_, static_cast<int>(std::lround(frame.origin.x)),
                    static_cast<int>(std::lround(screen.size.height - NSMaxY(frame))),
                    static_cast<unsigned>(std::max(1L, std::lround(frame.size.width))),
                    static_cast<unsigned>(std::max(1L, std::lround(frame.size.height))));
}

void X11Backend::setCursorHidden(bool hidden) {
  if (!connection_) return;
  Display* d = connection_->display();
  if (hidden) {
    // Made at the first hiding and kept for later ones; the destructor frees it. The bitmap also
    // serves as the mask, and its clear bit means that nothing is drawn.
    if (!invisible_) {
      char empty[1] = {0};
      Pixmap blank = XCreateBitmapFromData(d, xwindow_, empty, 1, 1);
      XColor black{};
      invisible_ = XCreatePixmapCursor(d, blank, blank, &black, &black, 0, 0);
      // The pixmap can go at once, as the cursor does not need it after its creation.
      XFreePixmap(d, blank);
    }
    XDefineCursor(d, xwindow_, invisible_);
  } else {
    XUndefineCursor(d, xwindow_);
  }
  XFlush(d);
}

// X reports the state from just before the event, so the press of Shift itself does not yet carry
// the Shift flag.
NSUInteger modifiers(unsigned state) {
  NSUInteger flags = 0;
  if (state & ShiftMask) flags |= NSShiftKeyMask;
  if (state & ControlMask) flags |= NSControlKeyMask;
  // Mod1 is the modifier that Alt is usually bound to.
  if (state & Mod1Mask) flags |= NSAlternateKeyMask;
  if (state & LockMask) flags |= NSAlphaShiftKeyMask;
  return flags;
}

// Gives the text an NSEvent carries for a key, or an empty string for keys without any, such as
// Shift alone. Keys named in the switch bypass the text from XLookupString; the menu loop compares
// against the same strings.
std::string keyCharacters(XKeyEvent& key) {
  char buffer[32];
  KeySym sym = 0;
  int n = XLookupString(&key, buffer, sizeof buffer, &sym, nullptr);
  switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
      return "\r";
    case XK_Tab:
      return "\t";
    case XK_ISO_Left_Tab:
      // Shift with Tab usually arrives as this keysym and not as XK_Tab.
      return std::string(1, NSBackTabCharacter);
    case XK_BackSpace:
    case XK_Delete:
      return std::string(1, NSDeleteCharacter);
    case XK_Escape:
      return std::string(1, NSEscapeCharacter);
    // The arrows become AppKit's function-key characters, U+F700 for up to U+F703 for right,
    // written in UTF-8.
    case XK_Up:
      return "\xEF\x9C\x80";
    case XK_Down:
      return "\xEF\x9C\x81";
    case XK_Left:
      return "\xEF\x9C\x82";
    case XK_Right:
      return "\xEF\x9C\x83";
    default:
      break;
  }
  // XLookupString answers Latin-1; events carry UTF-8.
  std::string text;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // Latin-1 ends at 0xFF, so two bytes are enough: 0xE9 becomes C3 A9.
      text += static_cast<char>(0xc0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return text;
}

// Turns one X event into at most one NSEvent. Expose and ConfigureNotify send none from here: they
// repaint or resize the window directly.
void X11Backend::handle(XEvent& event) {
  NSEvent::Fields f;
  f.timestamp = nowSeconds();
  switch (event.type) {
    case Expose:
      // The count tells how many more Expose events follow; as exposed() repaints everything, one
      // call at the last is enough.
      if (event.xexpose.count == 0) exposed();
      return;
    case ConfigureNotify: {
      NSRect frame = window_.frame();
      // The server also reports the sizes that setFrame asked for. Comparing with the rounded
      // frame stops those from going round in a loop. A move alone does not change the frame here,
      // which is why screenPosition asks the server.
      if (event.xconfigure.width != std::lround(frame.size.width) ||
          event.xconfigure.height != std::lround(frame.size.height)) {
        frame.size = NSMakeSize(event.xconfigure.width, event.xconfigure.height);
        window_.setFrame(frame, true);
      }
      return;
    }
    case ButtonPress: {
      XButtonEvent& b = event.xbutton;
      f.location = location(b.x, b.y);
      f.modifierFlags = modifiers(b.state);
      // X delivers the wheel as button presses, 4 and 5 for up and down, 6 and 7 for left and
      // right. Each press scrolls one unit, and the matching releases are dropped under
      // ButtonRelease.
      if (b.button >= 4 && b.button <= 7) {
        f.type = NSScrollWheel;
        f.deltaY = b.button == 4 ? 1 : (b.button == 5 ? -1 : 0);
        f.deltaX = b.button == 6 ? 1 : (b.button == 7 ? -1 : 0);
        send(f);
        return;
      }
      if (b.button != 1 && b.button != 3) return;
      double now = f.timestamp;
      // The distance in time and place is taken from the press before, not from the first of the
      // series: presses at 0, 0.3 and 0.6 seconds on one spot count 1, 2, 3. Another button starts
      // again at 1.
      bool repeat = b.button == lastButton_ && now - lastPress_ < 0.4 && std::abs(b.x - pressX_) < 4 &&
                    std::abs(b.y - pressY_) < 4;
      clicks_ = repeat ? clicks_ + 1 : 1;
      lastButton_ = b.button;
      lastPress_ = now;
      // The motion position is set here too, so that the first drag delta is measured from the
      // press.
      pressX_ = lastX_ = b.x;
      pressY_ = lastY_ = b.y;
      f.type = b.button == 1 ? NSLeftMouseDown : NSRightMouseDown;
      f.clickCount = clicks_;
      send(f);
      return;
    }
    case ButtonRelease: {
      XButtonEvent& b = event.xbutton;
      if (b.button != 1 && b.button != 3) return;
      f.type = b.button == 1 ? NSLeftMouseUp : NSRightMouseUp;
      f.location = location(b.x, b.y);
      f.modifierFlags = modifiers(b.state);
      f.clickCount = clicks_;
      send(f);
      return;
    }
    case MotionNotify: {
      XMotionEvent& m = event.xmotion;
      f.location = location(m.x, m.y);
      f.modifierFlags = modifiers(m.state);
      f.deltaX = m.x - lastX_;
      // Deltas keep X's direction, so moving down is positive, although the location counts up.
      f.deltaY = m.y - lastY_;
      lastX_ = m.x;
      lastY_ = m.y;
      // With both buttons held, the left one decides.
      f.type = (m.state & Button1Mask)   ? NSLeftMouseDragged
               : (m.state & Button3Mask) ? NSRightMouseDragged
                                         : NSMouseMoved;
      send(f);
      return;
    }
    case EnterNotify:
    case LeaveNotify:
      // Crossing the window's edge moves the pointer in or out of tracking rectangles.
      f.type = NSMouseMoved;
      f.location = location(event.xcrossing.x, event.xcrossing.y);
      f.modifierFlags = modifiers(event.xcrossing.state);
      send(f);
      return;
    case KeyPress:
    case KeyRelease:
      f.type = event.type == KeyPress ? NSKeyDown : NSKeyUp;
      f.characters = keyCharacters(event.xkey);
      f.keyCode = static_cast<unsigned short>(event.xkey.keycode);
      f.modifierFlags = modifiers(event.xkey.state);
      // Keys that give no text, such as a modifier alone, send no event.
      if (!f.characters.empty()) send(f);
      return;
    default:
      return;
  }
}

// ---- the modal pop-up menu ----

constexpr int kRowHeight = 18;
constexpr double kMenuFontSize = 12;
constexpr int kTitleInset = 8;  // between the menu's left edge and a title
constexpr int kMinimumMenuWidth = 80;
constexpr int kScrollIntervalMs = 50;        // one row per interval while the pointer rests on an arrow
constexpr double kQuickClickSeconds = 0.25;  // a release this soon after opening keeps the menu open

void setMenuFont(cairo_t* cr) {
  cairo_set_font_face(cr, NSFont::systemFontOfSize(kMenuFontSize)->face());
  cairo_set_font_size(cr, kMenuFontSize);
}

// As wide as the pop-up, and wider when a title needs it.
int menuWidth(const NSMenu& menu, double popUpWidth) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  setMenuFont(cr);
  double widest = 0;
  for (const auto& item : menu.itemArray()) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, kv::validUTF8(item->title()).c_str(), &extents);
    widest = std::max(widest, extents.x_advance);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return std::max({kMinimumMenuWidth, static_cast<int>(std::lround(popUpWidth)),
                   static_cast<int>(std::ceil(widest)) + 2 * kTitleInset});
}

void drawArrow(cairo_t* cr, double centreX, double top, bool up) {
  double tip = up ? top + 5 : top + kRowHeight - 5, base = up ? top + kRowHeight - 5 : top + 5;
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_move_to(cr, centreX, tip);
  cairo_line_to(cr, centreX - 5, base);
  cairo_line_to(cr, centreX + 5, base);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void drawMenu(cairo_t* cr, const NSMenu& menu, const kv::PopUpMenuLayout& layout, NSInteger highlighted) {
  using Row = kv::PopUpMenuLayout::Row;
  int width = layout.width();
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_paint(cr);
  setMenuFont(cr);
  for (int row = 0; row < layout.rows(); ++row) {
    double top = static_cast<double>(row * kRowHeight);
    if (layout.kind(row) != Row::Item) {
      drawArrow(cr, width / 2.0, top, layout.kind(row) == Row::ArrowUp);
      continue;
    }
    NSInteger i = layout.itemAtRow(row);
    if (i == highlighted) {
      cairo_set_source_rgb(cr, 0.25, 0.45, 0.85);
      cairo_rectangle(cr, 0, top, width, kRowHeight);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
    } else {
      double shade = menu.itemAtIndex(i)->isEnabled() ? 0.0 : 0.6;
      cairo_set_source_rgb(cr, shade, shade, shade);
    }
    cairo_move_to(cr, kTitleInset, top + 13);
    // A title that is not UTF-8 would put the context in error and end all drawing of the menu.
    cairo_show_text(cr, kv::validUTF8(menu.itemAtIndex(i)->title()).c_str());
  }
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, width - 1, layout.height() - 1);
  cairo_stroke(cr);
}

// Waits for the next event of the connection; false when the time given
// (milliseconds, negative: no limit) ran out first.
bool nextEvent(Display* d, XEvent* event, int timeoutMs) {
  if (timeoutMs >= 0 && !XPending(d)) {
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    if (poll(&connection, 1, timeoutMs) <= 0 && !XPending(d)) return false;
  }
  XNextEvent(d, event);
  return true;
}

NSInteger runMenuInX11(const NSMenu& menu, NSRect frameInWindow, NSView* view, NSInteger highlighted) {
  using Row = kv::PopUpMenuLayout::Row;
  auto* connection = static_cast<X11Connection*>(kv::DisplayConnection::current());
  if (!connection || menu.numberOfItems() == 0) return -1;
  auto* backend = static_cast<X11Backend*>(view->window()->backend());
  if (!backend) return -1;
  Display* d = connection->display();
  int anchorX = 0, anchorY = 0;
  backend->screenPosition(NSMakePoint(frameInWindow.origin.x, NSMaxY(frameInWindow)), &anchorX, &anchorY);
  NSRect screen = connection->screenFrame();
  kv::PopUpMenuLayout layout(static_cast<int>(menu.numberOfItems()), kRowHeight,
                             menuWidth(menu, frameInWindow.size.width), anchorX, anchorY,
                             static_cast<int>(screen.size.width), static_cast<int>(screen.size.height));
  layout.reveal(static_cast<int>(highlighted));
  int width = layout.width(), height = layout.height();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  Window popup = XCreateWindow(d, DefaultRootWindow(d), layout.x(), layout.y(), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(d, popup);
  XGrabPointer(d, popup, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
               None, None, CurrentTime);
  XGrabKeyboard(d, popup, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  // The menu is drawn into an image and copied to the window, as windows are.
  cairo_surface_t* surface = cairo_xlib_surface_create(d, popup, DefaultVisual(d, DefaultScreen(d)), width, height);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(image);
  auto show = [&] {
    drawMenu(cr, menu, layout, highlighted);
    cairo_surface_flush(image);
    cairo_t* screen = cairo_create(surface);
    cairo_set_source_surface(screen, image, 0, 0);
    cairo_set_operator(screen, CAIRO_OPERATOR_SOURCE);
    cairo_paint(screen);
    cairo_destroy(screen);
    cairo_surface_flush(surface);
    XFlush(d);
  };
  // A release chooses once a button went down in the menu, or after a press
  // that opened the menu was held and dragged; the release of a quick
  // opening click only leaves the menu open.
  double opened = nowSeconds();
  bool pressedInMenu = false;
  NSInteger chosen = -1;
  bool done = false;
  int pointerRow = -1;  // the row under the pointer, -1 outside the menu
  auto pointAt = [&](int px, int py) {
    pointerRow = layout.rowAt(px, py);
    highlighted = layout.itemAtRow(pointerRow);
  };
  // While the pointer rests on an arrow the menu scrolls a row at a time,
  // and the item that comes under the pointer is highlighted.
  auto scrolling = [&] {
    Row row = pointerRow < 0 ? Row::Item : layout.kind(pointerRow);
    return row == Row::ArrowUp ? -1 : row == Row::ArrowDown ? 1 : 0;
  };
  // Events of the other windows wait until the menu closes (the release of
  // the opening click, a close from the window manager); their exposures
  // are not kept, as every window is repainted whole afterwards.
  std::vector<XEvent> waiting;
  while (!done) {
    XEvent event;
    if (!nextEvent(d, &event, scrolling() ? kScrollIntervalMs : -1)) {
      layout.scrollBy(scrolling());
      highlighted = layout.itemAtRow(pointerRow);
      show();
      continue;
    }
    if (event.xany.window != popup) {
      if (event.type != Expose) waiting.push_back(event);
      continue;
    }
    switch (event.type) {
      case Expose:
        show();
        break;
      case MotionNotify:
        pointAt(event.xmotion.x, event.xmotion.y);
        show();
        break;
      case ButtonPress: {
        XButtonEvent& b = event.xbutton;
        if (b.button == Button4 || b.button == Button5) {  // the wheel scrolls
          layout.scrollBy(b.button == Button4 ? -1 : 1);
          pointAt(b.x, b.y);
          show();
          break;
        }
        int row = layout.rowAt(b.x, b.y);
        if (row < 0) {
          done = true;
        } else {
          pressedInMenu = true;
          // A press on an arrow scrolls by a row at once.
          if (layout.kind(row) != Row::Item) layout.scrollBy(layout.kind(row) == Row::ArrowUp ? -1 : 1);
          pointAt(b.x, b.y);
          show();
        }
        break;
      }
      case ButtonRelease: {
        XButtonEvent& b = event.xbutton;
        if (b.button == Button4 || b.button == Button5) break;
        int row = layout.rowAt(b.x, b.y);
        bool onArrow = row >= 0 && layout.kind(row) != Row::Item;
        if (!onArrow && (pressedInMenu || nowSeconds() - opened >= kQuickClickSeconds)) {
          chosen = layout.itemAtRow(row);
          done = true;
        }
        break;
      }
      case KeyPress: {
        std::string c = keyCharacters(event.xkey);
        if (c == std::string(1, NSEscapeCharacter))
          done = true;
        else if (c == "\r") {
          chosen = highlighted;
          done = true;
        } else if (c == "\xEF\x9C\x80" && highlighted > 0)
          --highlighted;
        else if (c == "\xEF\x9C\x81" && highlighted + 1 < menu.numberOfItems())
          ++highlighted;
        layout.reveal(static_cast<int>(highlighted));
        show();
        break;
      }
      default:
        break;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  cairo_surface_destroy(surface);
  XUngrabKeyboard(d, CurrentTime);
  XUngrabPointer(d, CurrentTime);
  XDestroyWindow(d, popup);
  XFlush(d);
  // Put back in their order, ahead of whatever came in since.
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) XPutBackEvent(d, &*it);
  connection->exposeAll();
  return chosen;
}

}  // namespace

bool NSApplication::openDisplay() {
  // A repeated call keeps the connection that is already open.
  if (kv::DisplayConnection::current()) return true;
  // A null name means the display given by the DISPLAY environment variable; without a reachable
  // server the function returns false and changes nothing.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  kv::DisplayConnection::setCurrent(std::make_unique<X11Connection>(display));
  kv::runMenuOnScreen = &runMenuInX11;
  return true;
}

void NSApplication::closeDisplay() {
  // Cleared before the connection, so that the hook does not outlast the display it needs.
  kv::runMenuOnScreen = nullptr;
  kv::DisplayConnection::setCurrent(nullptr);
}
