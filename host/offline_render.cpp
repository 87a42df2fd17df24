#include "offline_render.h"

#include "progress_bar.h"

#include <algorithm>
#include <cmath>

namespace kvhost {
namespace {
constexpr double kMaxTailSeconds = 60.0;
// A product that is a whole number but comes out a rounding error above it (0.07 s at 44100 Hz)
// is not a frame longer.
constexpr double kWholeFrameTolerance = 1e-6;
}  // namespace

std::size_t tail_frames(double tail_seconds, double sample_rate) {
  if (!(tail_seconds > 0.0)) return 0;
  const double frames = std::min(tail_seconds, kMaxTailSeconds) * sample_rate;
  return static_cast<std::size_t>(std::ceil(frames - kWholeFrameTolerance));
}

AudioClip render_offline(HostedEffect& effect, const AudioClip& input, UInt32 block, bool show_progress) {
  const std::size_t channels = input.channel_count();
  const std::size_t total = input.frame_count() + tail_frames(effect.tail(), input.sample_rate);

  // The input padded with the silence that feeds the tail.
  std::vector<std::vector<float>> padded(channels, std::vector<float>(total, 0.0f));
  for (std::size_t c = 0; c < channels; ++c)
    std::copy(input.channels[c].begin(), input.channels[c].end(), padded[c].begin());

  AudioClip output;
  output.sample_rate = input.sample_rate;
  output.channels.assign(channels, std::vector<float>(total, 0.0f));
  ProgressBar progress(stderr, total, show_progress);
  std::vector<const float*> in(channels);
  std::vector<float*> out(channels);
  for (std::size_t start = 0; start < total; start += block) {
    const auto frames = static_cast<UInt32>(std::min<std::size_t>(block, total - start));
    for (std::size_t c = 0; c < channels; ++c) {
      in[c] = padded[c].data() + start;
      out[c] = output.channels[c].data() + start;
    }
    effect.render(in.data(), out.data(), frames);
    progress.update(start + frames);
  }
  progress.finish();
  return output;
}

}  // namespace kvhost
