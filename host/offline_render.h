#pragma once

#include "hosted_effect.h"
#include "wav_file.h"

#include <cstddef>

namespace kvhost {

// Frames rendered past the input's end so the effect's tail is heard: the tail time rounded up to
// a whole frame, whatever the slice size. A negative or non-finite tail counts as none; a tail is
// capped at 60 s.
std::size_t tail_frames(double tail_seconds, double sample_rate);

// Streams the input through an effect configured for its rate and channels and initialized, then
// the effect's tail fed with silence, in slices of `block` frames (the last one shorter where the
// length asks for it), each slice read, rendered and written before the next: memory does not
// grow with the input's length. With `show_progress`, a progress bar on stderr. Returns the input
// frames read; the output holds those and the tail, and is committed by the caller.
std::size_t render_offline(HostedEffect& effect, WavReader& input, WavWriter& output, UInt32 block, bool show_progress);

}  // namespace kvhost
