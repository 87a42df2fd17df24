#pragma once
// The full-screen visualiser: captures the main display, covers it with its
// black window and runs a composition in it, fed with input values; any key
// closes it and gives the display back. The controller owns the window of the
// "RuvidoFullScreen" interface file and is its delegate, so that closing the
// window always releases the display and shows the cursor again.
#include "widget_kit_namespace.h"

#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSWindowController.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>
#include <Quartz/Quartz.h>

namespace KV_WIDGET_NAMESPACE {

class RuvidoBigTimeController : public NSWindowController {
 public:
  RuvidoBigTimeController();

  // Both keep their own reference to the value given (nil: none).
  void set_path_to_composition(NSString* path);
  void set_composition_parameters(NSDictionary* parameters);

  // With the display captured: the window over the whole screen, the
  // composition running and the cursor hidden. Without it, nothing changes.
  void showWindow(NSObject* sender) override;
  void windowWillClose(NSNotification* notification) override;
  // Loads the composition anew; then, when it loaded, starts it with the
  // parameters as its inputs, or stops it.
  void run_composition(bool run);

  static void register_class(NSClassRegistry& registry);

  bool is_trippable = NO;  // the composition loaded the last time it was tried
  QCView* ruvido_view = nullptr;
  std::shared_ptr<NSString> path_to_composition;
  std::shared_ptr<NSDictionary> composition_parameters;
};

}  // namespace KV_WIDGET_NAMESPACE
