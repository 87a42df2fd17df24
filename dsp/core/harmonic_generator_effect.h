#pragma once
// Harmonic generators: delay-line pitch shifters at twice the sample rate. Two
// read taps sweep through the line half a cycle apart, each tap's delay moving
// linearly over the window and weighted by a bell that is 0 where the tap jumps
// back, so a tone factor t plays the input at 1 + t times its pitch (t < 0:
// lower). Work on blocks only; the filters are those of the ring modulator.

#include "delay_lines.h"
#include "lowpass_biquad.h"
#include "oscillators.h"
#include "pass_effect.h"

// One pitch-shifting voice: its tone factor and the sweep ramps of its two
// taps, half a cycle apart. Shared by every generator below.
class KV_Harmonic_Voice {
 public:
  explicit KV_Harmonic_Voice(float oversampled_period);

  // A changed factor sets the direction and restarts both ramps at |t| / window Hz.
  void set_tone_factor(float t, float window);
  void set_window(float window);                     // ramps at |tone factor| / window Hz
  void set_sample_period(float oversampled_period);  // restarts the ramps

  float get_tone_factor() const { return tone_factor; }
  // For a block loop that runs the sweep itself: the direction and the ramps
  // of the two taps (0 and 1).
  bool sweeps_down() const { return sweep_down; }
  KV_Ramp_LFO& tap_ramp(unsigned tap) { return tap == 0 ? ramp_a : ramp_b; }

 private:
  float tone_factor = 0.0f;
  bool sweep_down = false;
  KV_Ramp_LFO ramp_a, ramp_b;
};

// What every harmonic generator shares: the oversampling filters and their
// settings, the sweep window and the line that the voices read.
template <class Pass, class Filter, class Line>
class KV_Harmonic_Generator_Core : public Pass {
 public:
  void set_filter_cutoff(float Hz);
  void set_filter_q(float q);

  void update_for_sample_period() override;  // filters follow the new rate
  void reset() override;                     // clears filters and line
  // Off the render thread: the line's pages mapped for the writes to come.
  void make_resident() { line.make_resident(); }

  float get_filter_cutoff() const { return filter_cutoff; }
  float get_filter_q() const { return filter_q; }
  const KV_LowPass_BiQuad_Coefficients& filter_coefficients() const { return upsampling_filter.coefficients(); }

 protected:
  explicit KV_Harmonic_Generator_Core(float sample_period);

  // A window of at least 1 ms; false, changing nothing, when it is the stored one.
  bool change_window(float seconds);
  // n frames in place on io[0] to io[channels - 1] through the voices, in one
  // loop that keeps the filters, the line's positions and the ramps in
  // registers. Each input frame and a zero pass the upsampling filter and are
  // written to the line in turn, each followed by mix(sum): the voices' output
  // of that doubled-rate sample, sum(k) being voice k's two taps, weighted and
  // summed. Both mixes pass the downsampling filter; the second, times gain,
  // is the output.
  template <unsigned channels, class Mix, class... Voices>
  void run_voices(float* const* io, unsigned n, Mix mix, float gain, Voices&... voices);

  float window;

 private:
  Filter upsampling_filter;
  Filter downsampling_filter;
  float filter_cutoff;
  float filter_q;
  float minimum_delay;
  Line line;
};

template <class Pass, class Filter, class Line>
class KV_Harmonic_Generator_Effect_Base : public KV_Harmonic_Generator_Core<Pass, Filter, Line> {
 public:
  void set_tone_factor(float t);                      // pitch factor minus 1; a new value restarts the sweep
  void set_window(float seconds);                     // sweep window, at least 1 ms
  void set_output_gain(float g) { output_gain = g; }  // 0 after construction: silent until set

  float get_tone_factor() const { return voice.get_tone_factor(); }
  float get_window() const { return this->window; }
  float get_output_gain() const { return output_gain; }

  void reset() override;  // clears filters and line, restarts the sweep

 protected:
  explicit KV_Harmonic_Generator_Effect_Base(float sample_period);
  template <unsigned channels>
  void run(float* const* io, unsigned n) {
    this->template run_voices<channels>(io, n, [](auto sum) { return sum(0); }, output_gain, voice);
  }

 private:
  KV_Harmonic_Voice voice;
  float output_gain = 0.0f;
};

class KV_Harmonic_Generator_Effect_Mono
    : public KV_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono,
                                               KV_Fractional_Delay_Line_Linear_Interpolation_Mono> {
 public:
  explicit KV_Harmonic_Generator_Effect_Mono(float sample_period) : KV_Harmonic_Generator_Effect_Base(sample_period) {}
  void process_sample(float*) override {}  // blocks only
  void process_block(float* io, unsigned n) override;
};

// One line per channel, one set of ramps and taps for both.
class KV_Harmonic_Generator_Effect_Stereo
    : public KV_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo,
                                               KV_Fractional_Delay_Line_Linear_Interpolation_Stereo> {
 public:
  explicit KV_Harmonic_Generator_Effect_Stereo(float sample_period)
      : KV_Harmonic_Generator_Effect_Base(sample_period) {}
  void process_sample(float*, float*) override {}
  void process_block(float* left, float* right, unsigned n) override;
};

// Two voices of their own tone factors and gains over one line.
template <class Pass, class Filter, class Line>
class KV_Two_Voice_Harmonic_Generator_Effect_Base : public KV_Harmonic_Generator_Core<Pass, Filter, Line> {
 public:
  void set_tone_factor_1(float t);
  void set_tone_factor_2(float t);
  void set_window(float seconds);  // at least 1 ms
  void set_gain_1(float g) { gain_1 = g; }
  void set_gain_2(float g) { gain_2 = g; }

  void reset() override;

 protected:
  explicit KV_Two_Voice_Harmonic_Generator_Effect_Base(float sample_period);
  template <unsigned channels>
  void run(float* const* io, unsigned n) {
    const auto mix = [this](auto sum) { return sum(1) * gain_2 + sum(0) * gain_1; };
    this->template run_voices<channels>(io, n, mix, 1.0f, voice_1, voice_2);
  }

 private:
  float gain_1 = 1.0f, gain_2 = 1.0f;
  KV_Harmonic_Voice voice_1, voice_2;
};

class KV_Two_Voice_Harmonic_Generator_Effect_Mono
    : public KV_Two_Voice_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono,
                                                         KV_Fractional_Delay_Line_Linear_Interpolation_Mono> {
 public:
  explicit KV_Two_Voice_Harmonic_Generator_Effect_Mono(float sample_period)
      : KV_Two_Voice_Harmonic_Generator_Effect_Base(sample_period) {}
  void process_sample(float*) override {}
  void process_block(float* io, unsigned n) override;
};

class KV_Two_Voice_Harmonic_Generator_Effect_Stereo
    : public KV_Two_Voice_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo,
                                                         KV_Fractional_Delay_Line_Linear_Interpolation_Stereo> {
 public:
  explicit KV_Two_Voice_Harmonic_Generator_Effect_Stereo(float sample_period)
      : KV_Two_Voice_Harmonic_Generator_Effect_Base(sample_period) {}
  void process_sample(float*, float*) override {}
  void process_block(float* left, float* right, unsigned n) override;
};
