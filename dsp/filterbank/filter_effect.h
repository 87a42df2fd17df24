#pragma once
// The per-slot effect behind Dorn's "Low Pass", "Band Pass" and "High Pass"
// types: owns one ladder of each kind and stage count, runs the selected one and
// keeps the slot's cutoff, resonance and drive. It runs at the base rate; each
// ladder doubles the rate inside. Parameters reach a ladder only while it is
// selected, and on selection.

#include <array>
#include <memory>

#include "core/pass_effect.h"
#include "drive_map.h"
#include "nonlinear_ladder.h"

template <class Pass, class Ladder>
class KV_Filter_Effect_Base : public Pass {
 public:
  // Ladder index = 4 * kind (0 low-pass, 1 band-pass, 2 high-pass) + stages - 1.
  static constexpr unsigned ladder_count = 12;
  using Ladders = std::array<std::unique_ptr<Ladder>, ladder_count>;

  void update_for_sample_period() override {}
  // Hands every ladder the period and so clears them all, selected or not.
  void reset() override;

  void set_cutoff(float hz);    // Hz, 0 to 16000
  void set_resonance(float r);  // 0 to 1
  // 0.0001 to 1 (NaN counts as 0.0001), mapped to the current ladder's clipper.
  void set_drive(float v);
  // 0 to 11; any other index selects the one-stage low-pass ladder. Re-applies
  // cutoff, resonance and saturation to the selected ladder; clears nothing.
  void select_type(unsigned index);

  float get_cutoff() const { return cutoff; }
  float get_resonance() const { return resonance; }
  const KV_Drive_Map& get_drive_map() const { return drive; }
  const Ladder* get_current_ladder() const { return current_ladder; }
  const Ladder* get_ladder(unsigned index) const { return ladders[index].get(); }

 protected:
  // Takes the twelve ladders in index order, built with the effect's period.
  KV_Filter_Effect_Base(float T, Ladders built);

  Ladder* current_ladder;

 private:
  float resonance = 0.5f;
  KV_Drive_Map drive;
  float cutoff = 880.0f;
  Ladders ladders;
};

class KV_Filter_Effect_Mono : public KV_Filter_Effect_Base<KV_Pass_Effect_Mono, KV_Nonlinear_Ladder_Base_Mono> {
 public:
  explicit KV_Filter_Effect_Mono(float T);
  void process_sample(float* io) override { current_ladder->process_sample(io); }
  void process_block(float* io, unsigned n) override { current_ladder->process_block(io, n); }
};

class KV_Filter_Effect_Stereo : public KV_Filter_Effect_Base<KV_Pass_Effect_Stereo, KV_Nonlinear_Ladder_Base_Stereo> {
 public:
  explicit KV_Filter_Effect_Stereo(float T);
  void process_sample(float* left, float* right) override { current_ladder->process_sample(left, right); }
  void process_block(float* left, float* right, unsigned n) override { current_ladder->process_block(left, right, n); }
};
