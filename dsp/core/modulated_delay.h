#pragma once
// What the vibrato and the all-pass vibrator share: the swept delay's settings,
// its raised-cosine LFO and the line it reads. Both run at the base rate; a
// Stereo effect sweeps both channels with its one LFO.

#include "delay_lines.h"
#include "oscillators.h"
#include "pass_effect.h"

template <class Pass, class Line>
class KV_Modulated_Delay_Base : public Pass {
 public:
  void set_rate(float Hz);        // LFO frequency; a new value restarts the sweep
  void set_phase(float phase);    // LFO start phase, 0 ... 1 of its cycle
  void set_depth(float seconds);  // extra delay at the LFO's maximum
  void set_delay(float seconds);  // base delay, at least two periods

  void reset() override;  // restarts the sweep and empties the line
  // Off the render thread: the line's pages mapped for the writes to come.
  void make_resident() { line.make_resident(); }

  float get_rate() const { return static_cast<float>(lfo.get_frequency()); }
  float get_phase() const { return static_cast<float>(lfo.get_phase()); }
  float get_depth() const { return depth; }
  float get_delay() const { return delay; }

 protected:
  KV_Modulated_Delay_Base(float sample_period, float line_seconds);

  // Base delay plus the LFO's next value (0 ... 1) times the depth, in seconds.
  float swept_delay() {
    const float s = lfo.tick();
    return delay + s * depth;
  }

  Line line;

 private:
  float depth;
  float delay;
  KV_Sinusoidal_Zero_One_Oscillator lfo;
};
