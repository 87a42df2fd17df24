#pragma once
// Circular sample stores. The fractional line is sized in seconds and read at
// any delay with linear interpolation; the sample line is sized in whole samples.
// Stereo lines keep one store per channel and share the write position.

#include <cmath>
#include <vector>

#include "zeroed_store.h"

// Where an interpolated read lands: index i into the doubled store and the
// weight c of the stored difference.
struct KV_Delay_Tap {
  unsigned i;
  float c;
};

// The positions of a fractional line, shared by its channels: its size, where
// the next write goes and where a read at a delay lands.
class KV_Fractional_Delay_Line_Core {
 public:
  KV_Fractional_Delay_Line_Core(float rate, float seconds);

  // Positions a line of these seconds holds at this rate.
  unsigned positions_at(float new_rate) const;
  // Takes the new rate and the size its stores were made for.
  void take_rate(float new_rate, unsigned new_size);
  // Delay in seconds to a tap; any input, NaN and infinities included, lands
  // between 1 and size - 1 samples.
  KV_Delay_Tap tap(float delay_seconds) const {
    float m = rate * delay_seconds;
    if (!(m >= 1.0f)) m = 1.0f;  // NaN goes to the short end
    if (m > max_delay) m = max_delay;
    // m lies in 1 ... 2^24: truncation is floorf(m), exact both ways.
    const unsigned whole = static_cast<unsigned>(m);
    const float D = static_cast<float>(whole);
    return {size + position - whole, D - m + 1.0f};
  }
  void advance() {
    if (++position == size) {
      position = 0;
      wrapped = true;
    }
    if (++previous == size) previous = 0;
  }
  void restart() {
    position = 0;
    previous = size - 1;
    wrapped = false;
  }
  // Positions written since the last restart: every write goes to the next
  // position from 0, so they are 0 ... written() - 1.
  unsigned written() const { return wrapped ? size : position; }

  float rate;
  float period;
  float seconds;
  unsigned size;      // positions
  float max_delay;    // size - 1, in samples
  unsigned position;  // next write
  unsigned previous;  // last write
  bool wrapped;       // the writes went round the line since the last restart
};

// Each written sample is stored twice, at p and p + size, and beside it the
// difference to the sample written before, so that a read at any delay of 1 ...
// size - 1 samples addresses samples[i - 1], samples[i] and differences[i]
// without wrapping and interpolates with one multiply-add. A position holds the
// samples of every channel and then their differences side by side, so that a
// tap reads one place of the store rather than one place in each of four.
template <unsigned channels>
class KV_Fractional_Delay_Line_Base {
 public:
  // rate in Hz, length in seconds: ceilf(rate x seconds) positions. Throws
  // std::bad_alloc when memory runs out.
  KV_Fractional_Delay_Line_Base(float rate, float seconds);
  virtual ~KV_Fractional_Delay_Line_Base() = default;
  KV_Fractional_Delay_Line_Base(const KV_Fractional_Delay_Line_Base&) = delete;
  KV_Fractional_Delay_Line_Base& operator=(const KV_Fractional_Delay_Line_Base&) = delete;

  // Empties the line, zeroing only the positions written since it was last
  // emptied. A rate that changes the size allocates a new zeroed store before
  // anything else: when that throws std::bad_alloc, the line is left exactly as
  // it was. Call it from reset only.
  void set_sample_rate(float rate);

  // For a block loop that keeps the positions in registers: a copy of them
  // and the store, laid out as the class comment says, at its start, and the
  // positions it reached at its end.
  KV_Fractional_Delay_Line_Core positions() const { return line; }
  float* store_data() { return values.data(); }
  void continue_from(const KV_Fractional_Delay_Line_Core& reached) { line = reached; }

  float get_rate() const { return line.rate; }
  unsigned get_size() const { return line.size; }
  // Stored values per channel, samples or differences: 2 x size.
  std::size_t get_store_length() const { return values.size() / kPerPosition; }
  // Maps the whole store for writing, keeping its contents; off the render
  // thread, so that the writes of a render call take no page fault.
  void make_resident() { values.make_resident(); }

 protected:
  void store(unsigned channel, float x) {
    float* now = at(line.position);
    float* mirror = at(line.size + line.position);
    now[channel] = x;
    mirror[channel] = x;
    const float difference = x - at(line.previous)[channel];
    now[channels + channel] = difference;
    mirror[channels + channel] = difference;
  }
  float load(unsigned channel, KV_Delay_Tap t) const {
    return t.c * at(t.i)[channels + channel] + at(t.i - 1)[channel];
  }

  KV_Fractional_Delay_Line_Core line;

 private:
  static constexpr unsigned kPerPosition = 2 * channels;  // the samples, then the differences
  static KV_Zeroed_Store values_for(unsigned size) {
    return KV_Zeroed_Store(2 * static_cast<std::size_t>(size) * kPerPosition);
  }
  float* at(unsigned p) { return values.data() + static_cast<std::size_t>(p) * kPerPosition; }
  const float* at(unsigned p) const { return values.data() + static_cast<std::size_t>(p) * kPerPosition; }
  // Zeroes positions 0 ... written - 1 and their second places.
  void empty(unsigned written);

  KV_Zeroed_Store values;  // 2 x size positions
};

class KV_Fractional_Delay_Line_Linear_Interpolation_Mono : public KV_Fractional_Delay_Line_Base<1> {
 public:
  using KV_Fractional_Delay_Line_Base::KV_Fractional_Delay_Line_Base;

  void write(float x) {
    store(0, x);
    line.advance();
  }
  // Delay in seconds; a read before the write of the current input hears it m samples late.
  void read(float* out, float delay_seconds) const { *out = load(0, line.tap(delay_seconds)); }
};

class KV_Fractional_Delay_Line_Linear_Interpolation_Stereo : public KV_Fractional_Delay_Line_Base<2> {
 public:
  using KV_Fractional_Delay_Line_Base::KV_Fractional_Delay_Line_Base;

  void write(float left, float right) {
    store(0, left);
    store(1, right);
    line.advance();
  }
  // Both channels at the same delay.
  void read(float* out_left, float* out_right, float delay_seconds) const {
    const KV_Delay_Tap t = line.tap(delay_seconds);
    *out_left = load(0, t);
    *out_right = load(1, t);
  }
};

template <unsigned channels>
class KV_Sample_Delay_Line_Base {
 public:
  // A capacity below 1 is raised to 1, so that a write always has a place.
  explicit KV_Sample_Delay_Line_Base(unsigned capacity);
  virtual ~KV_Sample_Delay_Line_Base() = default;
  KV_Sample_Delay_Line_Base(const KV_Sample_Delay_Line_Base&) = delete;
  KV_Sample_Delay_Line_Base& operator=(const KV_Sample_Delay_Line_Base&) = delete;

  void clear();

 protected:
  // Where the sample written d writes ago (1 ... capacity) is stored.
  unsigned index(unsigned d) const {
    const unsigned i = capacity + position - d;
    return i >= capacity ? i - capacity : i;
  }
  bool outside(unsigned d) const { return d == 0 || d > capacity; }
  void advance() {
    if (++position == capacity) position = 0;
  }

  unsigned capacity;  // positions
  unsigned position = 0;
  std::vector<float> samples[channels];  // left, right
};

class KV_Sample_Delay_Line_Mono : public KV_Sample_Delay_Line_Base<1> {
 public:
  using KV_Sample_Delay_Line_Base::KV_Sample_Delay_Line_Base;

  void write(float x) {
    samples[0][position] = x;
    advance();
  }
  // The sample written d writes ago (1: the latest); 0 for d = 0 or d above the capacity.
  void read(unsigned d, float* out) const { *out = outside(d) ? 0.0f : samples[0][index(d)]; }
};

class KV_Sample_Delay_Line_Stereo : public KV_Sample_Delay_Line_Base<2> {
 public:
  using KV_Sample_Delay_Line_Base::KV_Sample_Delay_Line_Base;

  void write(float left, float right) {
    samples[0][position] = left;
    samples[1][position] = right;
    advance();
  }
  void read(unsigned d, float* out_left, float* out_right) const {
    *out_left = outside(d) ? 0.0f : samples[0][index(d)];
    *out_right = outside(d) ? 0.0f : samples[1][index(d)];
  }
};
