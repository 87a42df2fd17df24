#include "control_clock.h"

#include <algorithm>
#include <cmath>

uint32_t control_period_for(double sample_rate, uint32_t max_frames) {
  // A host reporting no maximum is taken as rendering one frame at a time.
  const double frames = std::max<uint32_t>(max_frames, 1);
  return static_cast<uint32_t>(std::lrintf(static_cast<float>(sample_rate * 0.05 / frames)));
}
