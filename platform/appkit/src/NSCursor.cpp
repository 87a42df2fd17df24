// The cursor, the screen and the application.
#include <AppKit/NSApplication.h>
#include <AppKit/NSCursor.h>
#include <AppKit/NSScreen.h>
#include <AppKit/NSWindow.h>
#include <Foundation/NSAutoreleasePool.h>

#include "WindowBackend.h"

#include <poll.h>

namespace {
int hideCount = 0;

void applyCursor()
{
    for (NSWindow* w : NSWindow::visibleWindows())
        if (auto* backend = w->backend())
            backend->setCursorHidden(hideCount > 0);
}
}

void NSCursor::hide()
{
    ++hideCount;
    applyCursor();
}

void NSCursor::unhide()
{
    if (hideCount > 0)
        --hideCount;
    applyCursor();
}

bool NSCursor::isHidden() { return hideCount > 0; }

std::shared_ptr<NSScreen> NSScreen::mainScreen()
{
    if (auto* connection = kv::DisplayConnection::current())
        return std::make_shared<NSScreen>(connection->screenFrame());
    return std::make_shared<NSScreen>(NSMakeRect(0, 0, 1920, 1080));
}

NSApplication* NSApplication::sharedApplication()
{
    static std::shared_ptr<NSApplication> app = std::make_shared<NSApplication>();
    return app.get();
}

bool NSApplication::hasDisplay() const { return kv::DisplayConnection::current() != nullptr; }

void NSApplication::updateWindows()
{
    if (auto* connection = kv::DisplayConnection::current())
        connection->dispatchPending();
    for (NSWindow* w : NSWindow::visibleWindows())
        w->displayIfNeeded();
    NSAutoreleasePool::drainThreadPool();
}

void NSApplication::stop(NSObject*) { stopRequested_ = true; }

void NSApplication::run()
{
    running_ = true;
    stopRequested_ = false;
    while (!stopRequested_) {
        updateWindows();
        // Wait for input, or a frame's time, whichever comes first.
        pollfd input{kv::displayFileDescriptor(), POLLIN, 0};
        poll(&input, input.fd >= 0 ? 1 : 0, 16);
    }
    running_ = false;
}
