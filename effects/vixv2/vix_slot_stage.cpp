#include "vix_slot_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDampingFloorRate = 60000.0;  // Hz; below it Q counts as at least 0.6
constexpr float kLowestQ = 0.6f;               // keeps the damping at or below 0.8 below 60 kHz
constexpr float kStabilityMargin = 0.98f;      // how close to the stability bound a coefficient may come

// 2 (1 - Q), with Q floored at 0.6 when `floored`.
float damping(float q, bool floored) { return (1.0f - (floored && q < kLowestQ ? kLowestQ : q)) * 2.0f; }

}  // namespace

// Every slot is fixed-size state: there is nothing to build.
void KV_Vix_Slot_Stage::allocate(float) {}

void KV_Vix_Slot_Stage::reset(float, bool rate_changed) {
  bank.clear_filters();
  applied.force_q_update = true;
  if (!rate_changed) return;
  // The base coefficients and the LFO steps hold the old period: the next
  // update recomputes them (and so restarts the LFOs).
  for (KV_Vix_Slot_Cache& c : applied.slot_cache) {
    c.frequency = KV_Vix_Slot_Cache::kUnknown;
    c.lfo_hz = KV_Vix_Slot_Cache::kUnknown;
  }
}

void KV_Vix_Slot_Stage::configure(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context) {
  const float x = parameters[kVixFilterXId];
  if (x != applied.filter_x) {
    applied.filter_x = x;
    applied.force_q_update = true;
  }
  bank.coefficients.two_stages = applied.filter_x > 0.0f;
  bool lfos_moved = false;
  for (unsigned i = 0; i < kSequenceCount; ++i) lfos_moved = update_slot_controls(parameters, context, i) || lfos_moved;
  if (lfos_moved) resync_lfos(context.sample_period);
  for (unsigned i = 0; i < kSequenceCount; ++i) limit_coefficients(i);
  applied.force_q_update = false;
}

bool KV_Vix_Slot_Stage::update_slot_controls(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context,
                                             unsigned i) {
  // A type outside 0..2 selects no output: the slot holds its last one.
  const auto type = static_cast<int32_t>(std::lrintf(parameters[kVixSlots.id(i, kVixField_FilterType)]));
  const float frequency = parameters[kVixSlots.id(i, kVixField_Frequency)];
  const float q = parameters[kVixSlots.id(i, kVixField_Q)];
  const float beats = parameters[kVixSlots.id(i, kVixField_LfoBeats)];
  const float phase = parameters[kVixSlots.id(i, kVixField_LfoPhase)];
  const float depth = parameters[kVixSlots.id(i, kVixField_LfoDepth)];
  const auto beat_hz = static_cast<float>(context.tempo * (1.0 / 60.0));
  const float lfo_hz = beats == kVixLfoStoppedBeats ? 0.0f : beats == 0.0f ? beat_hz : beat_hz / beats;

  KV_Vix_Slot_Cache& c = applied.slot_cache[i];
  if (type != c.type) {
    c.type = type;
    bank.coefficients.tap.select(i, type);
  }
  if (frequency != c.frequency) {
    c.frequency = frequency;
    applied.base_coefficient[i] =
        2.0f * std::sin(static_cast<float>(static_cast<double>(context.sample_period) * frequency * kPi));
  }
  if (q != c.q || applied.force_q_update) update_dampings(i, q, context.sample_rate);
  const bool lfo_moved = lfo_hz != c.lfo_hz || phase != c.lfo_phase;
  if (lfo_moved) {
    c.lfo_hz = lfo_hz;
    c.lfo_phase = phase;
  }
  if (depth != c.lfo_depth) {
    c.lfo_depth = depth;
    applied.depth_scaled[i] = static_cast<float>(depth * 0.1);
  }
  return lfo_moved;
}

// Stage 2's effective Q moves from 0.5 (Filter X 0) to the slot's Q (Filter X 1).
void KV_Vix_Slot_Stage::update_dampings(unsigned i, float q, double sample_rate) {
  applied.slot_cache[i].q = q;
  const bool floored = sample_rate < kDampingFloorRate;
  bank.coefficients.damping_1[i] = damping(q, floored);
  const auto e = static_cast<float>(applied.filter_x * (q - 0.5) + 0.5);
  bank.coefficients.damping_2[i] = damping(e, floored);
}

void KV_Vix_Slot_Stage::resync_lfos(float sample_period) {
  for (unsigned i = 0; i < kSequenceCount; ++i) {
    const KV_Vix_Slot_Cache& c = applied.slot_cache[i];
    bank.lfos.restart(i, c.lfo_hz, c.lfo_phase, sample_period);
  }
}

// The coefficient f of a state-variable stage with damping q is stable only
// while f^2 + 2 f q < 4, that is 0 < f < sqrt(q^2 + 4) - q; the larger damping
// in use sets the bound. Inside it the sweep is left as it is.
void KV_Vix_Slot_Stage::limit_coefficients(unsigned i) {
  KV_Vix_Slot_Coefficients& k = bank.coefficients;
  const float q = k.two_stages ? std::max(k.damping_1[i], k.damping_2[i]) : k.damping_1[i];
  const float limit = kStabilityMargin * (std::sqrt(q * q + 4.0f) - q);
  // Below 0 (a Frequency above the sample rate) the recurrence grows too.
  const float f0 = std::clamp(applied.base_coefficient[i], 0.0f, limit);
  k.centre[i] = f0;
  // The swing is depth x 0.1 pi, cut to pi/2 - f0 where f0 plus it would pass
  // pi/2 and to f0 where the sweep would drop below 0; then it is kept within
  // the stable range on both sides.
  auto a = static_cast<float>(applied.depth_scaled[i] * kPi);
  if (static_cast<double>(f0 + a) >= kPi / 2.0) a = static_cast<float>(kPi / 2.0 - f0);
  a = f0 - a > 0.0f ? a : f0;
  k.sweep_amplitude[i] = std::copysign(std::min({std::fabs(a), limit - f0, f0}), a);
}

void KV_Vix_Slot_Stage::render_mono(const KV_Slot_Block& b) { bank.render_mono(b.in_left, b.slot_left, b.frames); }

void KV_Vix_Slot_Stage::render_stereo(const KV_Slot_Block& b) {
  bank.render_stereo(b.in_left, b.in_right, b.slot_left, b.slot_right, b.frames);
}

void KV_Vix_Slot_Stage::render_split_stereo(const KV_Slot_Block& b) {
  bank.render_split(b.in_left, b.in_right, b.slot_left, b.slot_right, b.frames);
}
