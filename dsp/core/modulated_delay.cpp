/*
 * Holds the settings behind a swept delay and hands them to its LFO and line. Rate and phase go to
 * the LFO, which restarts its sweep on a changed value; depth and delay are stored and take effect
 * at the next swept_delay() call.
 */
#include "modulated_delay.h"

template <class Pass, class Line>
KV_Modulated_Delay_Base<Pass, Line>::KV_Modulated_Delay_Base(float T, float line_seconds)
    : Pass(T),
      line(this->rate, line_seconds),
      depth(0.01f),
      delay(2.0f * this->oversampled_period),
      lfo(this->period, 1.0f, 0.0f) {}

template <class Pass, class Line>
void KV_Modulated_Delay_Base<Pass, Line>::set_rate(float Hz) {
  lfo.set_frequency(Hz);
}

template <class Pass, class Line>
void KV_Modulated_Delay_Base<Pass, Line>::set_phase(float phase) {
  lfo.set_phase(phase);
}

template <class Pass, class Line>
void KV_Modulated_Delay_Base<Pass, Line>::set_depth(float seconds) {
  depth = seconds;
}

// At least two periods, compared in double; NaN gives the minimum.
template <class Pass, class Line>
void KV_Modulated_Delay_Base<Pass, Line>::set_delay(float seconds) {
  const double minimum = 2.0 * static_cast<double>(this->oversampled_period);
  delay = static_cast<double>(seconds) >= minimum ? seconds : static_cast<float>(minimum);
}

template <class Pass, class Line>
void KV_Modulated_Delay_Base<Pass, Line>::reset() {
  // Restarts the sweep even at an unchanged period, since the LFO's set_sample_period ends every
  // call in its own reset.
  lfo.set_sample_period(this->period);
  line.set_sample_rate(this->rate);
}

// The members are defined in this file, so a further Pass and Line pair needs its own
// instantiation here.
template class KV_Modulated_Delay_Base<KV_Pass_Effect_Mono, KV_Fractional_Delay_Line_Linear_Interpolation_Mono>;
template class KV_Modulated_Delay_Base<KV_Pass_Effect_Stereo, KV_Fractional_Delay_Line_Linear_Interpolation_Stereo>;
