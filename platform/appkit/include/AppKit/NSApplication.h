#pragma once
// The application: runs the main run loop and, when asked, connects to the X
// display so that windows appear on screen. Without that everything is headless.
#include <Foundation/NSObject.h>

class NSApplication : public NSObject {
public:
    static NSApplication* sharedApplication();

    // Connects to the display named by $DISPLAY; false when there is none.
    bool openDisplay();
    // Disconnects; windows shown afterwards stay headless. Windows still on
    // screen must be closed first.
    void closeDisplay();
    bool hasDisplay() const;
    // Runs the current run loop until stop: delivers input, paints dirty windows.
    void run();
    void stop(NSObject* sender);
    bool isRunning() const { return running_; }
    // One pass: pending input, then every dirty window painted, then the
    // run loop's autorelease pool drained.
    void updateWindows();

private:
    bool running_ = false;
    bool stopRequested_ = false;
};
