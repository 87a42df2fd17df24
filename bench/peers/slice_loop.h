#pragma once
// The loop both sides of the comparison share: a processor runs over a whole
// signal in memory in slices of a fixed length, and only this loop is timed
// (and, under callgrind, counted: run_slices is the function to collect).

#include <cstddef>

namespace kvpeers {

// One effect, or a set of plug-in instances, reading the signal in place.
class SliceProcessor {
 public:
  virtual ~SliceProcessor() = default;
  // Processes frames [offset, offset + frames) of the signal.
  virtual void process(std::size_t offset, unsigned frames) = 0;
  // Root mean square of the last slice's output, all channels: a check that the processor did something.
  virtual double last_output_rms() const = 0;
};

struct LoopTiming {
  std::size_t frames = 0;
  double seconds = 0.0;
};

// Runs frames [0, frames) through processor in slices of slice frames (the last one shorter).
[[gnu::noinline]] LoopTiming run_slices(SliceProcessor& processor, std::size_t frames, unsigned slice);

// One line the run script reads: frames, seconds, ns per frame, times real time, output RMS.
void print_timing(const LoopTiming& timing, double sample_rate, double output_rms);

}  // namespace kvpeers
