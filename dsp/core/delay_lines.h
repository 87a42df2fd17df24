#pragma once
// Circular sample stores. The fractional line is sized in seconds and read at
// any delay with linear interpolation; the sample line is sized in whole samples.
// Stereo lines keep one store per channel and share the write position.

#include <cmath>
#include <vector>

// Where an interpolated read lands: index i into the doubled store and the
// weight c of the stored difference.
struct KV_Delay_Tap {
  unsigned i;
  float c;
};

// Each written sample is stored twice, at p and p + size, and beside it the
// difference to the sample written before, so that a read at any delay of 1 ...
// size - 1 samples addresses samples[i - 1], samples[i] and differences[i]
// without wrapping and interpolates with one multiply-add.
class KV_Fractional_Delay_Line_Core {
 public:
  KV_Fractional_Delay_Line_Core(float rate, float seconds);

  // Empties the line; a changed rate resizes it (allocates).
  bool change_rate(float new_rate);
  // Delay in seconds to a tap; any input, NaN and infinities included, lands
  // between 1 and size - 1 samples.
  KV_Delay_Tap tap(float delay_seconds) const {
    float m = rate * delay_seconds;
    if (!(m >= 1.0f)) m = 1.0f;  // NaN goes to the short end
    if (m > max_delay) m = max_delay;
    const float D = floorf(m);
    return {size + position - static_cast<unsigned>(lrintf(D)), D - m + 1.0f};
  }
  static void store(float* samples, float* differences, unsigned size, unsigned position, unsigned previous,
                    float x) {
    samples[position] = x;
    samples[size + position] = x;
    const float d = x - samples[previous];
    differences[position] = d;
    differences[size + position] = d;
  }
  static float load(const float* samples, const float* differences, KV_Delay_Tap t) {
    return t.c * differences[t.i] + samples[t.i - 1];
  }
  void advance() {
    if (++position == size) position = 0;
    if (++previous == size) previous = 0;
  }
  void restart() {
    position = 0;
    previous = size - 1;
  }

  float rate;
  float period;
  float seconds;
  unsigned size;  // positions
  float max_delay;  // size - 1, in samples
  unsigned position;  // next write
  unsigned previous;  // last write
};

class KV_Fractional_Delay_Line_Linear_Interpolation_Mono {
 public:
  // rate in Hz, length in seconds: ceilf(rate x seconds) positions.
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono(float rate, float seconds);
  virtual ~KV_Fractional_Delay_Line_Linear_Interpolation_Mono() = default;
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono(const KV_Fractional_Delay_Line_Linear_Interpolation_Mono&) = delete;
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono& operator=(
      const KV_Fractional_Delay_Line_Linear_Interpolation_Mono&) = delete;

  void write(float x) {
    KV_Fractional_Delay_Line_Core::store(samples.data(), differences.data(), line.size, line.position, line.previous, x);
    line.advance();
  }
  // Delay in seconds; a read before the write of the current input hears it m samples late.
  void read(float* out, float delay_seconds) const {
    *out = KV_Fractional_Delay_Line_Core::load(samples.data(), differences.data(), line.tap(delay_seconds));
  }
  // Empties the line; a changed rate resizes it. Allocates: call it from reset only.
  void set_sample_rate(float rate);

  unsigned get_size() const { return line.size; }
  std::size_t get_store_length() const { return samples.size(); }

 private:
  KV_Fractional_Delay_Line_Core line;
  std::vector<float> samples;
  std::vector<float> differences;
};

class KV_Fractional_Delay_Line_Linear_Interpolation_Stereo {
 public:
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo(float rate, float seconds);
  virtual ~KV_Fractional_Delay_Line_Linear_Interpolation_Stereo() = default;
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo(const KV_Fractional_Delay_Line_Linear_Interpolation_Stereo&) =
      delete;
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo& operator=(
      const KV_Fractional_Delay_Line_Linear_Interpolation_Stereo&) = delete;

  void write(float left, float right) {
    using Core = KV_Fractional_Delay_Line_Core;
    Core::store(left_samples.data(), left_differences.data(), line.size, line.position, line.previous, left);
    Core::store(right_samples.data(), right_differences.data(), line.size, line.position, line.previous, right);
    line.advance();
  }
  // Both channels at the same delay.
  void read(float* out_left, float* out_right, float delay_seconds) const {
    using Core = KV_Fractional_Delay_Line_Core;
    const KV_Delay_Tap t = line.tap(delay_seconds);
    *out_left = Core::load(left_samples.data(), left_differences.data(), t);
    *out_right = Core::load(right_samples.data(), right_differences.data(), t);
  }
  void set_sample_rate(float rate);

  unsigned get_size() const { return line.size; }

 private:
  KV_Fractional_Delay_Line_Core line;
  std::vector<float> left_samples, right_samples;
  std::vector<float> left_differences, right_differences;
};

class KV_Sample_Delay_Line_Mono {
 public:
  // A capacity below 1 is raised to 1, so that a write always has a place.
  explicit KV_Sample_Delay_Line_Mono(unsigned capacity);
  virtual ~KV_Sample_Delay_Line_Mono() = default;
  KV_Sample_Delay_Line_Mono(const KV_Sample_Delay_Line_Mono&) = delete;
  KV_Sample_Delay_Line_Mono& operator=(const KV_Sample_Delay_Line_Mono&) = delete;

  void write(float x) {
    samples[position] = x;
    if (++position == length) position = 0;
  }
  // The sample written d writes ago (1: the latest); 0 for d = 0 or d above the capacity.
  void read(unsigned d, float* out) const { *out = d == 0 || d > capacity ? 0.0f : samples[index(d)]; }
  void clear();

 private:
  unsigned index(unsigned d) const {
    const unsigned i = capacity + position - d;
    return i >= length ? i - length : i;
  }
  unsigned capacity;
  unsigned length;
  unsigned position = 0;
  std::vector<float> samples;
};

class KV_Sample_Delay_Line_Stereo {
 public:
  explicit KV_Sample_Delay_Line_Stereo(unsigned capacity);
  virtual ~KV_Sample_Delay_Line_Stereo() = default;
  KV_Sample_Delay_Line_Stereo(const KV_Sample_Delay_Line_Stereo&) = delete;
  KV_Sample_Delay_Line_Stereo& operator=(const KV_Sample_Delay_Line_Stereo&) = delete;

  void write(float left, float right) {
    left_samples[position] = left;
    right_samples[position] = right;
    if (++position == length) position = 0;
  }
  void read(unsigned d, float* out_left, float* out_right) const {
    const bool outside = d == 0 || d > capacity;
    *out_left = outside ? 0.0f : left_samples[index(d)];
    *out_right = outside ? 0.0f : right_samples[index(d)];
  }
  void clear();

 private:
  unsigned index(unsigned d) const {
    const unsigned i = capacity + position - d;
    return i >= length ? i - length : i;
  }
  unsigned capacity;
  unsigned length;
  unsigned position = 0;
  std::vector<float> left_samples, right_samples;
};
