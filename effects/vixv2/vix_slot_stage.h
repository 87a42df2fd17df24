#pragma once
// VixV2's slots as the engine's slot stage: eight LFO-swept state-variable
// filters (KV_Vix_Filter_Bank), configured at control rate from their six
// parameters each and from Filter X. Every value is recomputed only when its
// own parameter changed; a change of any slot's LFO frequency or phase
// restarts all eight LFOs at their start phases, so that they stay locked to
// each other and to the tempo.

#include <cstdint>
#include <limits>

#include "slot_stage.h"
#include "vix_filter_bank.h"
#include "vix_layout.h"

// The parameter values a slot last applied. They start at values no setting
// can equal, so that the first control update applies every one of them.
struct KV_Vix_Slot_Cache {
  static constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();
  int32_t type = -1;
  float frequency = kUnknown;
  float q = kUnknown;
  float lfo_hz = kUnknown;
  float lfo_phase = kUnknown;
  float lfo_depth = kUnknown;
};

// What the control update keeps besides the kernels' coefficients.
struct KV_Vix_Controls {
  KV_Vix_Slot_Cache slot_cache[kSequenceCount];
  float base_coefficient[kSequenceCount] = {};  // f0 = 2 sin(pi Frequency period)
  float depth_scaled[kSequenceCount] = {};      // LFO Depth x 0.1
  float filter_x = 0.0f;
  bool force_q_update = true;  // the next update recomputes both dampings of every slot
};

class KV_Vix_Slot_Stage : public KV_Slot_Stage {
 public:
  void allocate(float sample_period) override;
  void reset(float sample_period, bool rate_changed) override;
  void configure(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context) override;
  void render_mono(const KV_Slot_Block& block) override;
  void render_stereo(const KV_Slot_Block& block) override;
  void render_split_stereo(const KV_Slot_Block& block) override;

  const KV_Vix_Controls& controls() const { return applied; }
  const KV_Vix_Filter_Bank& filters() const { return bank; }

 private:
  // Applies what changed of slot i's parameters; true when its LFO frequency
  // or phase changed.
  bool update_slot_controls(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context, unsigned slot);
  void update_dampings(unsigned slot, float q, double sample_rate);
  void resync_lfos(float sample_period);
  void limit_coefficients(unsigned slot);

  KV_Vix_Filter_Bank bank;
  KV_Vix_Controls applied;
};
