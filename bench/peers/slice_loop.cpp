/*
 * Hands a processor consecutive slices of a signal, times the loop as a whole, and turns the
 * result into one printed line.
 */
#include "slice_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kvpeers {

LoopTiming run_slices(SliceProcessor& processor, std::size_t frames, unsigned slice) {
  const auto start = std::chrono::steady_clock::now();
  // 1000 frames in slices of 512 give process(0, 512) and process(512, 488); slice must be at
  // least 1, or offset never advances.
  for (std::size_t offset = 0; offset < frames; offset += slice)
    processor.process(offset, static_cast<unsigned>(std::min<std::size_t>(slice, frames - offset)));
  const auto stop = std::chrono::steady_clock::now();
  return {frames, std::chrono::duration<double>(stop - start).count()};
}

void print_timing(const LoopTiming& timing, double sample_rate, double output_rms) {
  const double ns_per_frame = timing.seconds * 1e9 / static_cast<double>(timing.frames);
  const double real_time = static_cast<double>(timing.frames) / sample_rate / timing.seconds;
  std::printf("frames %zu seconds %.6f ns_per_frame %.3f x_real_time %.1f output_rms %.6g\n", timing.frames,
              timing.seconds, ns_per_frame, real_time, output_rms);
}

}  // namespace kvpeers
