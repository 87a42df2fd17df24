// An output bus: its format and the buffers it renders into.
#pragma once

#include "AUScopeElement.h"

class AUOutputElement : public AUIOElement {
 public:
  using AUIOElement::AUIOElement;
};
