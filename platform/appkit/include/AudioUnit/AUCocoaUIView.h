#pragma once
// The view-factory protocol by which a host asks an editor bundle for the
// Cocoa view of an Audio Unit. The factory class (an NSObject) adopts it.
#include <AppKit/NSView.h>
#include <cstdint>
#include <memory>
#include <string>

typedef struct ComponentInstanceRecord* AudioUnit;

class AUCocoaUIBase {
 public:
  virtual ~AUCocoaUIBase() = default;
  virtual uint32_t interfaceVersion() = 0;
  // The same operation as NSObject's description, so one override serves both.
  virtual std::string description() const = 0;
  // The editor view, now owned by the caller; nil when it cannot be made.
  virtual std::shared_ptr<NSView> uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) = 0;
};
