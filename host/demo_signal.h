#pragma once

#include "audio_clip.h"

namespace kvhost {

// The demo signal the effects are shown with: a sustained sawtooth chord (A minor, the right channel
// slightly detuned) with a decaying noise hit on every beat at 120 BPM. Deterministic: the same
// arguments always give the same samples. Peaks stay below 0.9.
AudioClip make_demo_signal(double seconds, double sample_rate, int channels);

}  // namespace kvhost
