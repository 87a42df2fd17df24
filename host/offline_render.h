#pragma once

#include "audio_clip.h"
#include "hosted_effect.h"

#include <cstddef>

namespace kvhost {

// Frames rendered past the input's end so the effect's tail is heard: the tail time rounded up to
// a whole frame, whatever the slice size. A negative or non-finite tail counts as none; a tail is
// capped at 60 s.
std::size_t tail_frames(double tail_seconds, double sample_rate);

// Renders the whole clip through an effect configured for the clip's rate and channels and
// initialized, then its tail fed with silence, in slices of `block` frames (the last one shorter
// where the length asks for it); with `show_progress`, a progress bar on stderr.
AudioClip render_offline(HostedEffect& effect, const AudioClip& input, UInt32 block, bool show_progress);

}  // namespace kvhost
