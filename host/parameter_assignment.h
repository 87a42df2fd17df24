#pragma once

#include "hosted_effect.h"

#include <string>
#include <vector>

namespace kvhost {

struct ParameterAssignment {
  AudioUnitParameterID id = 0;
  float value = 0.0f;
};

// Resolves "NAME_OR_ID=VALUE" against an effect's parameters: the name matches a parameter's name
// exactly, or else it is a parameter ID (decimal digits). The value is a decimal number within the
// parameter's range or, for a parameter with value strings, one of its strings (exactly). Blanks
// around the name and around the value are ignored. Anything else is a HostError.
ParameterAssignment resolve_assignment(const std::string& text, const std::vector<ParameterDescription>& parameters);

}  // namespace kvhost
