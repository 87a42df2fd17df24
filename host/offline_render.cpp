#include "offline_render.h"

#include "progress_bar.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvhost {
namespace {
constexpr double kMaxTailSeconds = 60.0;
// A product that is a whole number but comes out a rounding error above it (0.07 s at 44100 Hz)
// is not a frame longer.
constexpr double kWholeFrameTolerance = 1e-6;

// One buffer per channel of a slice, and the pointers the effect and the files take.
struct SliceBuffers {
  SliceBuffers(std::size_t channels, std::size_t frames) : samples(channels, std::vector<float>(frames)) {
    for (auto& channel : samples) pointers.push_back(channel.data());
  }
  std::vector<std::vector<float>> samples;
  std::vector<float*> pointers;
};

}  // namespace

std::size_t tail_frames(double tail_seconds, double sample_rate) {
  if (!(tail_seconds > 0.0)) return 0;
  const double frames = std::min(tail_seconds, kMaxTailSeconds) * sample_rate;
  return static_cast<std::size_t>(std::ceil(frames - kWholeFrameTolerance));
}

std::size_t render_offline(HostedEffect& effect, WavReader& input, WavWriter& output, UInt32 block,
                           bool show_progress) {
  const std::size_t channels = input.channel_count();
  const std::size_t tail = tail_frames(effect.tail(), input.sample_rate());
  ProgressBar progress(stderr, input.frame_count() + tail, show_progress);
  SliceBuffers in(channels, block), out(channels, block);

  // Each slice takes what is left of the input, then the silence that feeds the tail.
  std::size_t read = 0, tail_left = tail;
  bool input_ended = false;
  for (;;) {
    const std::size_t got = input_ended ? 0 : input.read(in.pointers.data(), block);
    read += got;
    input_ended = input_ended || got < block;
    const std::size_t silence = std::min<std::size_t>(block - got, tail_left);
    tail_left -= silence;
    const std::size_t frames = got + silence;
    if (frames == 0) break;
    for (auto& channel : in.samples) std::fill_n(channel.begin() + static_cast<std::ptrdiff_t>(got), silence, 0.0f);
    effect.render(in.pointers.data(), out.pointers.data(), static_cast<UInt32>(frames));
    output.write(out.pointers.data(), frames);
    progress.update(read + tail - tail_left);
  }
  progress.finish();
  return read;
}

}  // namespace kvhost
