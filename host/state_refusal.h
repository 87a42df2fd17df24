#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <optional>
#include <string>

namespace kvhost {

// Why an effect refused a state, worked out the way a host can: by holding the state against the
// effect's own saved state. An effect checks the identity first, then its parameter data, then its
// own keys in the order of their names; the first of these that differs from what the effect
// writes is named ("its 'subtype' is 'Pell', this effect's 'Dorn'", "it has no 'seq_3'", "'seq_2'
// holds 100 bytes where the effect saves 6020", "'data' is cut short at byte 13"). None when
// nothing differs that way.
std::optional<std::string> explain_refused_state(CFPropertyListRef state, CFDictionaryRef own);

}  // namespace kvhost
