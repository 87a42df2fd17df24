#pragma once
// The per-slot effect behind Dorn's "Formant Low Pass" and "Formant Band Pass"
// types: owns four formant and four LP-formant ladders, tunes all of them to one
// of ten vowels, sends them its resonance and drive, and runs the selected one
// at half level. Since every setter reaches all eight ladders, switching the
// type changes the filter structure, never the tuning.

#include <array>
#include <memory>

#include "core/pass_effect.h"
#include "drive_map.h"
#include "formant_ladder.h"

template <class Pass, class Ladder>
class KV_Formant_Effect_Base : public Pass {
 public:
  // Positions 0 to 3: formant ladders of 1 to 4 stages; 4 to 7: LP-formant.
  static constexpr unsigned ladder_count = 8;
  static constexpr unsigned vowel_count = 10;
  using Ladders = std::array<std::unique_ptr<Ladder>, ladder_count>;

  // F1, F2, F3 in Hz of "EE", "OO", "I", "U", "ER", "UH", "E", "OW", "AE", "A".
  static constexpr float vowel_table[vowel_count][3] = {
      {260.0f, 3500.0f, 3800.0f}, {300.0f, 870.0f, 2240.0f},  {390.0f, 1990.0f, 2550.0f}, {440.0f, 1020.0f, 2240.0f},
      {490.0f, 1350.0f, 1690.0f}, {520.0f, 1190.0f, 2390.0f}, {530.0f, 1840.0f, 2480.0f}, {570.0f, 840.0f, 2410.0f},
      {660.0f, 1720.0f, 2410.0f}, {730.0f, 1090.0f, 2440.0f},
  };

  void update_for_sample_period() override {}
  // Hands every ladder the period and so clears them all, selected or not.
  void reset() override;

  // 0 to 9, above 9 taken as 9; re-applied to all eight ladders on every call.
  void set_vowel(unsigned index);
  // 0 to 1; an unchanged value or a NaN does nothing.
  void set_resonance(float r);
  // 0.0001 to 1 (NaN counts as 0.0001), mapped to every ladder's clipper.
  void set_drive(float v);
  // 0 to 3: LP-formant ladders of 1 to 4 stages; 4 to 7: formant ladders;
  // anything else: the one-stage LP-formant ladder. Clears and re-applies nothing.
  void select_type(unsigned index);

  unsigned get_vowel_index() const { return vowel_index; }
  float get_resonance() const { return resonance; }
  const KV_Drive_Map& get_drive_map() const { return drive; }
  const Ladder* get_current_ladder() const { return current_ladder; }
  const Ladder* get_ladder(unsigned position) const { return ladders[position].get(); }

 protected:
  // Takes the eight ladders in position order, built with the effect's period.
  KV_Formant_Effect_Base(float T, Ladders built);

  // The output level of three summed resonant bands.
  static constexpr float output_gain = 0.5f;

  Ladder* current_ladder;

 private:
  float resonance = 0.5f;
  // Stored at 0.3333 but not applied: the ladders keep their own clipper until
  // the first drive that differs.
  KV_Drive_Map drive;
  unsigned vowel_index = 0;
  Ladders ladders;
};

class KV_Formant_Effect_Mono : public KV_Formant_Effect_Base<KV_Pass_Effect_Mono, KV_Formant_Ladder_Base_Mono> {
 public:
  explicit KV_Formant_Effect_Mono(float T);
  void process_sample(float* io) override;
  void process_block(float* io, unsigned n) override;
};

class KV_Formant_Effect_Stereo : public KV_Formant_Effect_Base<KV_Pass_Effect_Stereo, KV_Formant_Ladder_Base_Stereo> {
 public:
  explicit KV_Formant_Effect_Stereo(float T);
  void process_sample(float* left, float* right) override;
  void process_block(float* left, float* right, unsigned n) override;
};
