#pragma once
// The library's other plain filters, each as a Mono and a Stereo class over one
// base that holds the coefficients, the setters and one history per channel.
// Setters act only on a changed value, never on a NaN; set_sample_period (or
// clear) is the reset. The BiQuad is in lowpass_biquad.h.

#include "delay_lines.h"

// y = nb1 x1 + nb0 x + nb2 x2 - na1 y1 - na2 y2, shared by the peaking and Zoelzer filters.
struct KV_Direct_Form_Coefficients {
  float na1 = 0.0f, na2 = 0.0f, nb0 = 1.0f, nb1 = 0.0f, nb2 = 0.0f;
};

struct KV_Direct_Form_History {
  float y1 = 0.0f, y2 = 0.0f, x1 = 0.0f, x2 = 0.0f;

  float step(const KV_Direct_Form_Coefficients& c, float in) {
    const float y = c.nb1 * x1 + c.nb0 * in + c.nb2 * x2 - c.na1 * y1 - c.na2 * y2;
    y2 = y1;
    y1 = y;
    x2 = x1;
    x1 = in;
    return y;
  }
};

// Chamberlain state-variable low-pass.
struct KV_Chamberlain_Coefficients {
  explicit KV_Chamberlain_Coefficients(float T);
  void set_frequency(float Hz);
  void set_resonance(float r);
  void set_sample_period(float T);

  float period;
  float pi_T;
  float cutoff = 1000.0f;
  float resonance = 0.5f;
  float f = 0.0f;  // 2 sin(pi T cutoff)
  float q = 0.0f;  // damping (1 - resonance) x 0.8
};

struct KV_Chamberlain_State {
  float low = 0.0f, band = 0.0f, high = 0.0f;

  float step(const KV_Chamberlain_Coefficients& c, float in) {
    low = c.f * band + low;
    high = in - low - c.q * band;
    band = high * c.f + band;
    return low;
  }
};

template <unsigned channels>
class KV_LowPass_Chamberlain_Base {
 public:
  explicit KV_LowPass_Chamberlain_Base(float T) : c(T) {}
  virtual ~KV_LowPass_Chamberlain_Base() = default;
  void set_frequency(float Hz) { c.set_frequency(Hz); }  // cutoff, Hz (1000 at first)
  void set_resonance(float r) { c.set_resonance(r); }    // 0 ... 1 (0.5 at first)
  void set_sample_period(float T);
  const KV_Chamberlain_Coefficients& coefficients() const { return c; }

 protected:
  KV_Chamberlain_Coefficients c;
  KV_Chamberlain_State s[channels];  // left, right
};

class KV_LowPass_Chamberlain_Mono : public KV_LowPass_Chamberlain_Base<1> {
 public:
  using KV_LowPass_Chamberlain_Base::KV_LowPass_Chamberlain_Base;
  void process_sample(float* out, float in) { *out = s[0].step(c, in); }
  void process_block(float* io, unsigned n);
};

class KV_LowPass_Chamberlain_Stereo : public KV_LowPass_Chamberlain_Base<2> {
 public:
  using KV_LowPass_Chamberlain_Base::KV_LowPass_Chamberlain_Base;
  void process_sample(float* out_left, float* out_right, float in_left, float in_right) {
    *out_left = s[0].step(c, in_left);
    *out_right = s[1].step(c, in_right);
  }
  void process_block(float* io_left, float* io_right, unsigned n);
};

// Cookbook peaking equaliser.
struct KV_Peaking_Tone_Coefficients {
  explicit KV_Peaking_Tone_Coefficients(float T);
  void compute();

  float period;
  float pi_T;
  float Q = 0.5f;
  float frequency = 1200.0f;
  float gain = 0.0f;  // dB
  float A = 1.0f, w = 0.0f, alpha = 0.0f, a0 = 1.0f;
  KV_Direct_Form_Coefficients n;
};

template <unsigned channels>
class KV_Peaking_Tone_Base {
 public:
  explicit KV_Peaking_Tone_Base(float T) : c(T) {}
  virtual ~KV_Peaking_Tone_Base() = default;
  void set_frequency(float Hz);  // centre, Hz (1200 at first)
  void set_gain(float dB);       // 0 at first: the identity
  void set_q(float Q);           // 0.1 ... 0.95; below 0.1 or not finite: 0.1
  void set_sample_period(float T);
  const KV_Peaking_Tone_Coefficients& coefficients() const { return c; }

 protected:
  KV_Peaking_Tone_Coefficients c;
  KV_Direct_Form_History h[channels];  // left, right
};

class KV_Peaking_Tone_Mono : public KV_Peaking_Tone_Base<1> {
 public:
  using KV_Peaking_Tone_Base::KV_Peaking_Tone_Base;
  void process_sample(float* out, float in) { *out = h[0].step(c.n, in); }
  void process_block(float* io, unsigned n);
};

class KV_Peaking_Tone_Stereo : public KV_Peaking_Tone_Base<2> {
 public:
  using KV_Peaking_Tone_Base::KV_Peaking_Tone_Base;
  void process_sample(float* out_left, float* out_right, float in_left, float in_right) {
    *out_left = h[0].step(c.n, in_left);
    *out_right = h[1].step(c.n, in_right);
  }
  void process_block(float* io_left, float* io_right, unsigned n);
};

// Second-order low-pass after Zoelzer (bilinear, tangent prewarped).
struct KV_Zoelzer_Coefficients {
  explicit KV_Zoelzer_Coefficients(float T);
  void compute();

  float period;
  float Q = 0.5f;
  float cutoff = 5000.0f;
  float pi_T;
  float pi_T_cutoff = 0.0f;
  float K = 0.0f;
  KV_Direct_Form_Coefficients n;
};

template <unsigned channels>
class KV_LowPass_Zoelzer_Base {
 public:
  explicit KV_LowPass_Zoelzer_Base(float T) : c(T) {}
  virtual ~KV_LowPass_Zoelzer_Base() = default;
  void set_frequency(float Hz);  // cutoff, Hz (5000 at first)
  void set_q(float Q);           // floored at 0.001
  void set_sample_period(float T);
  const KV_Zoelzer_Coefficients& coefficients() const { return c; }

 protected:
  KV_Zoelzer_Coefficients c;
  KV_Direct_Form_History h[channels];  // left, right
};

class KV_LowPass_Zoelzer_Mono : public KV_LowPass_Zoelzer_Base<1> {
 public:
  using KV_LowPass_Zoelzer_Base::KV_LowPass_Zoelzer_Base;
  void process_sample(float* out, float in) { *out = h[0].step(c.n, in); }
  void process_block(float* io, unsigned n);
};

class KV_LowPass_Zoelzer_Stereo : public KV_LowPass_Zoelzer_Base<2> {
 public:
  using KV_LowPass_Zoelzer_Base::KV_LowPass_Zoelzer_Base;
  void process_sample(float* out_left, float* out_right, float in_left, float in_right) {
    *out_left = h[0].step(c.n, in_left);
    *out_right = h[1].step(c.n, in_right);
  }
  void process_block(float* io_left, float* io_right, unsigned n);
};

// Delay-based all-pass: y = x[n - D] + (x - y[n - D]) (-g).
template <class Line>
class KV_First_Order_All_Pass_Base {
 public:
  // capacity: longest delay in samples (at least 1).
  KV_First_Order_All_Pass_Base(int capacity, unsigned delay, float g);
  virtual ~KV_First_Order_All_Pass_Base() = default;
  void set_delay(unsigned samples);  // 0 becomes 1; at most the capacity
  void set_coefficient(float g);
  void clear();
  unsigned get_delay() const { return delay; }

 protected:
  float minus_g;
  Line outputs;
  Line inputs;
  float g;
  unsigned delay = 1;
  unsigned capacity;
};

class KV_First_Order_All_Pass_Mono : public KV_First_Order_All_Pass_Base<KV_Sample_Delay_Line_Mono> {
 public:
  using KV_First_Order_All_Pass_Base::KV_First_Order_All_Pass_Base;
  void process_sample(float* out, float in);
  void process_block(float* io, unsigned n);
};

class KV_First_Order_All_Pass_Stereo : public KV_First_Order_All_Pass_Base<KV_Sample_Delay_Line_Stereo> {
 public:
  using KV_First_Order_All_Pass_Base::KV_First_Order_All_Pass_Base;
  void process_sample(float* out_left, float* out_right, float in_left, float in_right);
  void process_block(float* io_left, float* io_right, unsigned n);
};

// Pole-pair all-pass: radius R and pole angle theta (cos theta), 36 degrees at first.
struct KV_Second_Order_All_Pass_Coefficients {
  KV_Second_Order_All_Pass_Coefficients() { compute(); }
  void compute();

  float R = 1.0f;
  float cos_theta = 0.809017f;
  float a1 = 0.0f, a2 = 0.0f;
};

struct KV_Second_Order_All_Pass_History {
  float y1 = 0.0f, y2 = 0.0f, x1 = 0.0f, x2 = 0.0f;

  float step(const KV_Second_Order_All_Pass_Coefficients& c, float in) {
    const float y = ((c.a1 * x1 + x2) + c.a2 * in) - c.a1 * y1 - c.a2 * y2;
    y2 = y1;
    y1 = y;
    x2 = x1;
    x1 = in;
    return y;
  }
};

template <unsigned channels>
class KV_Second_Order_All_Pass_Base {
 public:
  virtual ~KV_Second_Order_All_Pass_Base() = default;
  void set_radius(float R);
  void set_cos(float c);
  void recompute_cos(float c);  // as set_cos, without the change check
  void clear();

 protected:
  KV_Second_Order_All_Pass_Coefficients c;
  KV_Second_Order_All_Pass_History h[channels];  // left, right
};

class KV_Second_Order_All_Pass_Mono : public KV_Second_Order_All_Pass_Base<1> {
 public:
  void process_sample(float* out, float in) { *out = h[0].step(c, in); }
  void process_block(float* io, unsigned n);
};

class KV_Second_Order_All_Pass_Stereo : public KV_Second_Order_All_Pass_Base<2> {
 public:
  void process_sample(float* out_left, float* out_right, float in_left, float in_right) {
    *out_left = h[0].step(c, in_left);
    *out_right = h[1].step(c, in_right);
  }
  void process_block(float* io_left, float* io_right, unsigned n);
};
