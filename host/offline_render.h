#pragma once

#include "audio_clip.h"
#include "hosted_effect.h"

#include <cstddef>

namespace kvhost {

// Frames rendered past the input's end so the effect's tail is heard: the tail time in whole
// slices of `block` frames. A negative or non-finite tail counts as none; a tail is capped at 60 s.
std::size_t tail_frames(double tail_seconds, double sample_rate, UInt32 block);

// Renders the whole clip through an effect configured for the clip's rate and channels and
// initialized, in slices of `block` frames, then its tail fed with silence; with `show_progress`,
// a progress bar on stderr.
AudioClip render_offline(HostedEffect& effect, const AudioClip& input, UInt32 block, bool show_progress);

}  // namespace kvhost
