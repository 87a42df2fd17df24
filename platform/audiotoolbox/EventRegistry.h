// What the component instances tell the event listeners.
#pragma once

#include <AudioUnit/AudioUnit.h>

namespace kv_audiotoolbox {

// Drops every event subscription naming inUnit (and its pending events);
// called before the unit is disposed of.
void forgetUnitEvents(AudioUnit inUnit);

}  // namespace kv_audiotoolbox
