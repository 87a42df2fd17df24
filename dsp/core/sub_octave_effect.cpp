#include "sub_octave_effect.h"

#include <Accelerate/Accelerate.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGrainSeconds = 0.1f;
constexpr float kFilterHz = 5000.0f;
constexpr float kFilterQ = 0.9f;

// N from the oversampled rate; fewer than two frames would leave no grain to play.
unsigned grain_frames(float oversampled_rate) {
  constexpr float kMaxFrames = 16777216.0f;  // keeps 2N well inside an unsigned
  const float n = oversampled_rate * kGrainSeconds;
  if (!(n >= 2.0f)) return 2;
  return static_cast<unsigned>(std::min(n, kMaxFrames));
}

void filter_pair(KV_LowPass_BiQuad_Mono& f, float* const* io, unsigned i, float* u0, float* u1) {
  f.process_sample(&u0[0], io[0][i]);
  f.process_sample(&u1[0], 0.0f);
}

void filter_pair(KV_LowPass_BiQuad_Stereo& f, float* const* io, unsigned i, float* u0, float* u1) {
  f.process_sample(&u0[0], &u0[1], io[0][i], io[1][i]);
  f.process_sample(&u1[0], &u1[1], 0.0f, 0.0f);
}

// Two passes over each chunk: every grain sample of the chunk is stored first,
// then the chunk's output is read. Over more than N - N/2 frames a reader would
// meet positions that the next grain has already overwritten, so a block is
// taken in chunks of at most that length, and the output does not depend on
// the host's slice size.
template <unsigned C, class Filter>
void run_grains(KV_Sub_Octave_Grains& grains, Filter& filter, KV_Zeroed_Store* buffers, const float* window,
                float* const* io, unsigned n) {
  const unsigned chunk = grains.chunk_length();
  for (unsigned start = 0; start < n;) {
    const unsigned end = start + std::min(chunk, n - start);
    for (unsigned i = start; i < end; ++i) {
      float u0[C], u1[C];
      filter_pair(filter, io, i, u0, u1);
      grains.advance_writers([&](unsigned X, unsigned k) {
        for (unsigned c = 0; c < C; ++c) {
          float* grain = buffers[X * C + c].data();
          grain[2 * k] = window[2 * k] * u0[c];
          grain[2 * k + 1] = window[2 * k + 1] * u1[c];
        }
      });
    }
    for (unsigned i = start; i < end; ++i) {
      grains.advance_readers([&](const unsigned* r) {
        for (unsigned c = 0; c < C; ++c)
          io[c][i] = ((buffers[c][r[0]] + buffers[C + c][r[1]]) + buffers[2 * C + c][r[2]]) + buffers[3 * C + c][r[3]];
      });
    }
    start = end;
  }
}

}  // namespace

KV_Sub_Octave_Grains::KV_Sub_Octave_Grains(float oversampled_rate) {
  set_length(oversampled_rate);
  restart();
}

void KV_Sub_Octave_Grains::set_length(float oversampled_rate) { grain_length = grain_frames(oversampled_rate); }

// A and C write at once, B and D wait a grain; C and D run half a grain ahead.
void KV_Sub_Octave_Grains::restart() {
  const unsigned h = grain_length / 2;
  writers[0] = {false, 0};
  writers[1] = {true, 0};
  writers[2] = {false, h};
  writers[3] = {true, h};
  readers[0] = 0;
  readers[1] = grain_length;
  readers[2] = 0;
  readers[3] = grain_length;
}

template <class Pass, class Filter, unsigned channels>
KV_Sub_Octave_Effect_Base<Pass, Filter, channels>::Grain_Stores::Grain_Stores(unsigned N)
    : window(2 * static_cast<std::size_t>(N)) {
  for (auto& b : buffers) b = KV_Zeroed_Store(2 * static_cast<std::size_t>(N));
  vDSP_hann_window(window.data(), window.size(), vDSP_HANN_NORM);
}

template <class Pass, class Filter, unsigned channels>
KV_Sub_Octave_Effect_Base<Pass, Filter, channels>::KV_Sub_Octave_Effect_Base(float T)
    : Pass(T),
      grains(this->oversampled_rate),
      stores(grains.grain_length),
      upsampling_filter(this->oversampled_period) {
  upsampling_filter.set_frequency(kFilterHz);
  upsampling_filter.set_q(kFilterQ);
}

template <class Pass, class Filter, unsigned channels>
void KV_Sub_Octave_Effect_Base<Pass, Filter, channels>::process(float* const* io, unsigned n) {
  written = written || n > 0;
  run_grains<channels>(grains, upsampling_filter, stores.buffers, stores.window.data(), io, n);
}

template <class Pass, class Filter, unsigned channels>
void KV_Sub_Octave_Effect_Base<Pass, Filter, channels>::update_for_sample_period() {}

// Grains of 100 ms at the rate in use. A resize allocates before anything
// changes, so a std::bad_alloc leaves the effect as it was, and the next reset
// tries again.
template <class Pass, class Filter, unsigned channels>
void KV_Sub_Octave_Effect_Base<Pass, Filter, channels>::follow_the_rate() {
  KV_Sub_Octave_Grains resized = grains;
  resized.set_length(this->oversampled_rate);
  if (resized.grain_length == grains.grain_length) return;
  stores = Grain_Stores(resized.grain_length);
  grains = resized;
  written = false;  // fresh stores are zero
}

template <class Pass, class Filter, unsigned channels>
void KV_Sub_Octave_Effect_Base<Pass, Filter, channels>::reset() {
  follow_the_rate();
  upsampling_filter.set_sample_period(this->oversampled_period * 0.5f);  // the grains' doubled rate
  grains.restart();
  // Buffers that no block has written since they were zeroed are zero still.
  if (written)
    for (auto& b : stores.buffers) b.zero(0, b.size());
  written = false;
}

template class KV_Sub_Octave_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono, 1>;
template class KV_Sub_Octave_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo, 2>;

void KV_Sub_Octave_Effect_Mono::process_block(float* io, unsigned n) {
  float* const io_channels[1] = {io};
  process(io_channels, n);
}

void KV_Sub_Octave_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  float* const io_channels[2] = {left, right};
  process(io_channels, n);
}
