#pragma once
// The mouse cursor: hiding nests, so every hide needs its unhide.
#include <Foundation/NSObject.h>

class NSCursor : public NSObject {
 public:
  static void hide();
  static void unhide();
  static bool isHidden();
};
