#pragma once
// Sub-octave: adds the signal one octave down by granular playback at half
// speed. The input is cut into overlapping grains of 100 ms; each is upsampled
// by two (zero-stuffing and a low-pass), weighted with a Hann window of twice
// the grain length and stored; four grain streams, two pairs half a grain
// apart, are played back at the base rate, so that each grain lasts twice as
// long. Works on blocks only.

#include <vector>

#include "lowpass_biquad.h"
#include "pass_effect.h"
#include "zeroed_store.h"

// Writer and reader positions of the four grain streams A, B, C and D.
struct KV_Sub_Octave_Grains {
  struct Writer {
    bool idle;
    unsigned index;  // 0 ... N - 1
  };

  explicit KV_Sub_Octave_Grains(float oversampled_rate);
  void set_length(float oversampled_rate);  // N = 100 ms of input, at least 2
  void restart();

  // Frames that one write pass and one read pass may cover without a reader
  // meeting a position that the next grain has already overwritten.
  unsigned chunk_length() const { return grain_length - grain_length / 2; }

  // One input sample: store(X, i) writes grain position i of buffer X.
  template <class Store>
  void advance_writers(Store store) {
    for (unsigned X = 0; X < 4; ++X) {
      Writer& w = writers[X];
      if (w.idle) {
        if (++w.index == grain_length) {
          w.index = 0;
          w.idle = false;
        }
      } else {
        store(X, w.index);
        if (++w.index == grain_length) {
          w.index = 0;
          w.idle = true;
        }
      }
    }
  }
  // One output sample: load(readers) reads the four buffers.
  template <class Load>
  void advance_readers(Load load) {
    load(readers);
    for (unsigned& r : readers)
      if (++r == 2 * grain_length) r = 0;
  }

  unsigned grain_length;  // N; also the length of a writer's idle phase
  Writer writers[4];
  unsigned readers[4];  // 0 ... 2N - 1
};

// Channels: 1 (Mono) or 2 (Stereo), each with its own four grain buffers, all
// with the same writer and reader positions.
template <class Pass, class Filter, unsigned channels>
class KV_Sub_Octave_Effect_Base : public Pass {
 public:
  KV_Sub_Octave_Effect_Base(const KV_Sub_Octave_Effect_Base&) = delete;
  KV_Sub_Octave_Effect_Base& operator=(const KV_Sub_Octave_Effect_Base&) = delete;

  void update_for_sample_period() override;  // nothing: the reset that follows resizes
  // Resizes grains and window to a changed rate (may throw std::bad_alloc,
  // changing nothing), then restarts all grains with empty buffers.
  void reset() override;
  // Off the render thread: the grain buffers' pages mapped for the writes to come.
  void make_resident() {
    for (auto& b : stores.buffers) b.make_resident();
  }

  unsigned get_grain_length() const { return grains.grain_length; }

 protected:
  explicit KV_Sub_Octave_Effect_Base(float sample_period);
  // io: one pointer per channel, n frames each.
  void process(float* const* io, unsigned n);

 private:
  void follow_the_rate();

  // The grain buffers, A (left, right), B, C, D, of 2N floats each, and the
  // Hann window of 2N points.
  struct Grain_Stores {
    explicit Grain_Stores(unsigned N);
    KV_Zeroed_Store buffers[4 * channels];
    std::vector<float> window;
  };

  KV_Sub_Octave_Grains grains;
  Grain_Stores stores;
  bool written = false;  // a block wrote the buffers since they were last zeroed
  Filter upsampling_filter;
};

class KV_Sub_Octave_Effect_Mono : public KV_Sub_Octave_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono, 1> {
 public:
  explicit KV_Sub_Octave_Effect_Mono(float sample_period) : KV_Sub_Octave_Effect_Base(sample_period) {}
  void process_sample(float*) override {}  // blocks only
  void process_block(float* io, unsigned n) override;
};

class KV_Sub_Octave_Effect_Stereo
    : public KV_Sub_Octave_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo, 2> {
 public:
  explicit KV_Sub_Octave_Effect_Stereo(float sample_period) : KV_Sub_Octave_Effect_Base(sample_period) {}
  void process_sample(float*, float*) override {}
  void process_block(float* left, float* right, unsigned n) override;
};
