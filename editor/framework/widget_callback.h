#pragma once
// The kit's callback convention: one selector and one retained host per
// callback, set only when both are given, performed with one argument (the
// widget, or the text field a text slider drives).
#include "widget_kit_namespace.h"

#include <Foundation/NSObject.h>
#include <memory>

namespace KV_WIDGET_NAMESPACE {

class WidgetCallback {
 public:
  // Ignored unless both are given; a host that does not live in a shared_ptr
  // cannot be retained and is ignored as well.
  void set(SEL selector, NSObject* host) {
    std::shared_ptr<NSObject> retained = NSRetain(host);
    if (!selector || !retained) return;
    selector_ = std::move(selector);
    host_ = std::move(retained);
  }
  bool is_set() const { return static_cast<bool>(host_); }
  void fire(NSObject* argument) const {
    if (host_) selector_.perform(host_.get(), argument);
  }

 private:
  SEL selector_;
  std::shared_ptr<NSObject> host_;
};

}  // namespace KV_WIDGET_NAMESPACE
