#pragma once
// Second-order low-pass in direct form I with the Audio EQ Cookbook's
// coefficients. It is the anti-imaging and anti-aliasing filter of every
// oversampled core. Setters act only on a changed value (never on a NaN) and
// never clear the history; set_sample_period is the filter's reset.

// Coefficients shared by the Mono and Stereo filters, in the order they are kept.
struct KV_LowPass_BiQuad_Coefficients {
  explicit KV_LowPass_BiQuad_Coefficients(float T);
  void compute();  // every coefficient from period, cutoff and Q

  // Each recomputes only on a changed value.
  void set_cutoff(float Hz);  // taken as at most 0.45 of the filter's rate
  void set_q(float Q);        // floored at 0.0001
  void set_period(float T);

  float period;  // seconds per sample at which the filter runs
  float cutoff;  // Hz
  float Q;
  float alpha, cos_w, sin_w, inverse_a0;
  float a0, a1, a2, b0, b1, b2;
  float na1, na2, nb0, nb1, nb2;  // a1, a2, b0, b1, b2 divided by a0
};

// Last two outputs and last two inputs: of one channel (T = float), or of
// channels side by side in the float lanes of a vector T.
template <class T>
struct KV_LowPass_BiQuad_History_Of {
  T y1{}, y2{}, x1{}, x2{};

  T step(const KV_LowPass_BiQuad_Coefficients& c, T in) {
    const T y = ((c.nb0 * in + c.nb1 * x1) + c.nb2 * x2) - c.na1 * y1 - c.na2 * y2;
    y2 = y1;
    y1 = y;
    x2 = x1;
    x1 = in;
    return y;
  }
};

using KV_LowPass_BiQuad_History = KV_LowPass_BiQuad_History_Of<float>;

// One set of coefficients, one history per channel.
template <unsigned channels>
class KV_LowPass_BiQuad_Base {
 public:
  // Starts at 10000 Hz with Q 0.5, history clear.
  explicit KV_LowPass_BiQuad_Base(float T) : c(T) {}
  virtual ~KV_LowPass_BiQuad_Base() = default;

  void set_frequency(float Hz) { c.set_cutoff(Hz); }  // cutoff in Hz, taken as at most 0.45 of the rate
  void set_q(float Q) { c.set_q(Q); }                 // floored at 0.0001
  void set_sample_period(float T);                    // recomputes on a new T, always clears the history

  const KV_LowPass_BiQuad_Coefficients& coefficients() const { return c; }
  // For a block loop that keeps the history in registers: read at its start,
  // written back at its end.
  KV_LowPass_BiQuad_History& history(unsigned channel) { return h[channel]; }

 protected:
  KV_LowPass_BiQuad_Coefficients c;
  KV_LowPass_BiQuad_History h[channels];  // left, right
};

class KV_LowPass_BiQuad_Mono : public KV_LowPass_BiQuad_Base<1> {
 public:
  using KV_LowPass_BiQuad_Base::KV_LowPass_BiQuad_Base;
  // The input arrives by value, so out may point at the variable that held it.
  void process_sample(float* out, float in) { *out = h[0].step(c, in); }
  void process_block(float* io, unsigned n);
};

class KV_LowPass_BiQuad_Stereo : public KV_LowPass_BiQuad_Base<2> {
 public:
  using KV_LowPass_BiQuad_Base::KV_LowPass_BiQuad_Base;
  void process_sample(float* out_left, float* out_right, float in_left, float in_right) {
    *out_left = h[0].step(c, in_left);
    *out_right = h[1].step(c, in_right);
  }
  void process_block(float* io_left, float* io_right, unsigned n);
};
