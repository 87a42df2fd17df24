#pragma once
// Lets one kernel serve a Mono and a Stereo effect: a frame is a float (Mono)
// or the two samples of one instant (Stereo), and the filters and delay lines
// take and give frames. Stereo arithmetic runs per channel in the Mono order.

#include "delay_lines.h"
#include "lowpass_biquad.h"

struct KV_Stereo_Frame {
  float left = 0.0f;
  float right = 0.0f;
};

inline KV_Stereo_Frame operator+(KV_Stereo_Frame a, KV_Stereo_Frame b) { return {a.left + b.left, a.right + b.right}; }
inline KV_Stereo_Frame operator-(KV_Stereo_Frame a, KV_Stereo_Frame b) { return {a.left - b.left, a.right - b.right}; }
inline KV_Stereo_Frame operator*(float g, KV_Stereo_Frame a) { return {g * a.left, g * a.right}; }
inline KV_Stereo_Frame operator*(KV_Stereo_Frame a, float g) { return {a.left * g, a.right * g}; }

namespace kv_frame {

inline float filter(KV_LowPass_BiQuad_Mono& f, float x) {
  f.process_sample(&x, x);
  return x;
}
inline KV_Stereo_Frame filter(KV_LowPass_BiQuad_Stereo& f, KV_Stereo_Frame x) {
  f.process_sample(&x.left, &x.right, x.left, x.right);
  return x;
}

inline void write(KV_Fractional_Delay_Line_Linear_Interpolation_Mono& line, float x) { line.write(x); }
inline void write(KV_Fractional_Delay_Line_Linear_Interpolation_Stereo& line, KV_Stereo_Frame x) {
  line.write(x.left, x.right);
}

inline float read(const KV_Fractional_Delay_Line_Linear_Interpolation_Mono& line, float delay_seconds) {
  float y;
  line.read(&y, delay_seconds);
  return y;
}
inline KV_Stereo_Frame read(const KV_Fractional_Delay_Line_Linear_Interpolation_Stereo& line, float delay_seconds) {
  KV_Stereo_Frame y;
  line.read(&y.left, &y.right, delay_seconds);
  return y;
}

// Runs step(frame) over each instant of a block in place.
template <class Step>
void for_each(float* io, unsigned n, Step step) {
  for (unsigned i = 0; i < n; ++i) io[i] = step(io[i]);
}
template <class Step>
void for_each(float* left, float* right, unsigned n, Step step) {
  for (unsigned i = 0; i < n; ++i) {
    const KV_Stereo_Frame y = step(KV_Stereo_Frame{left[i], right[i]});
    left[i] = y.left;
    right[i] = y.right;
  }
}

}  // namespace kv_frame
