#pragma once
// What a window needs from an on-screen system: the headless build has none,
// the X11 one shows the backing image and feeds input back as NSEvents.
#include <Foundation/NSGeometry.h>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;
class NSWindow;

namespace kv {

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Copies the dirty part (window coordinates, y up) of the backing image to the screen.
  virtual void present(cairo_surface_t* backing, NSRect dirty) = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setFrame(NSRect frame) = 0;
  virtual void setCursorHidden(bool hidden) = 0;
};

// The connection to an on-screen system, when the application opened one.
class DisplayConnection {
 public:
  virtual ~DisplayConnection() = default;
  virtual std::unique_ptr<WindowBackend> makeBackend(NSWindow& window) = 0;
  virtual NSRect screenFrame() const = 0;
  // Delivers pending input to the windows; true when something arrived.
  virtual bool dispatchPending() = 0;

  static DisplayConnection* current();
  static void setCurrent(std::unique_ptr<DisplayConnection> connection);
};

}
