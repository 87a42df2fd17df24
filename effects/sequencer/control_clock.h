#pragma once
// Counts render calls between control updates: about one update every 50 ms
// of audio when the host renders slices of the maximum size.

#include <cstdint>

// lrintf((f32)(sample_rate * 0.05 / max_frames)): render calls between updates, minus one.
uint32_t control_period_for(double sample_rate, uint32_t max_frames);

class KV_Control_Clock {
 public:
  void set_period(uint32_t period) { control_period = period; }
  uint32_t period() const { return control_period; }
  // The next tick is due at once (after Initialize and Reset).
  void make_due() { counter = control_period; }
  // Counts one render call; true on every (period + 1)-th.
  bool tick() {
    if (++counter <= control_period) return false;
    counter = 0;
    return true;
  }

 private:
  uint32_t control_period = 0;
  uint32_t counter = 0;
};
