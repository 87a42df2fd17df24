// The sample rates this platform's units take, so that a host can name them.
#pragma once

#include <AudioUnit/CoreAudioTypes.h>

// Every audio rate in use lies between them; beyond them the periods the
// units derive from the rate degenerate. A stream format or sample rate
// outside them is refused.
static const Float64 kKVMinimumSampleRate = 1000.0;
static const Float64 kKVMaximumSampleRate = 1000000.0;
