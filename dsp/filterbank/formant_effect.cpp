/*
 * Runs audio through one of eight formant ladders and scales the result by output_gain. A change
 * of vowel, resonance or drive goes to all the ladders, not just the selected one, so select_type
 * only has to move a pointer. Type indices and array positions differ: the constructors' list
 * order, the mapping in select_type and the starting position 4 all rely on the same layout.
 */
#include "formant_effect.h"

#include "core/change_test.h"

template <class Pass, class Ladder>
KV_Formant_Effect_Base<Pass, Ladder>::KV_Formant_Effect_Base(float T, Ladders built)
    : Pass(T), ladders(std::move(built)) {
  // Position 4 is the one-stage LP-formant ladder, the one that select_type(0) picks.
  current_ladder = ladders[4].get();
  // Sent directly because set_resonance returns early for the value already stored, which would
  // leave the ladders without it.
  for (auto& ladder : ladders) ladder->set_resonance(resonance);
  set_vowel(0);
}

template <class Pass, class Ladder>
void KV_Formant_Effect_Base<Pass, Ladder>::reset() {
  // Unselected ladders get the period too, since select_type does not pass it on.
  for (auto& ladder : ladders) ladder->set_sample_period(this->oversampled_period);
}

template <class Pass, class Ladder>
void KV_Formant_Effect_Base<Pass, Ladder>::set_vowel(unsigned index) {
  // An index past the table takes the last vowel; the chosen row holds the values for formants 1,
  // 2 and 3 in that order.
  vowel_index = index < vowel_count ? index : vowel_count - 1;
  const float* row = vowel_table[vowel_index];
  for (auto& ladder : ladders) ladder->set_formant_1(row[0]);
  for (auto& ladder : ladders) ladder->set_formant_2(row[1]);
  for (auto& ladder : ladders) ladder->set_formant_3(row[2]);
}

template <class Pass, class Ladder>
void KV_Formant_Effect_Base<Pass, Ladder>::set_resonance(float r) {
  if (kv_same_or_nan(r, resonance)) return;
  resonance = r;
  for (auto& ladder : ladders) ladder->set_resonance(r);
}

template <class Pass, class Ladder>
void KV_Formant_Effect_Base<Pass, Ladder>::set_drive(float v) {
  // The comparison is made after clamping, so going from 1 to 3 returns here without touching a
  // ladder.
  if (!drive.set(v)) return;
  for (auto& ladder : ladders) ladder->set_saturation(drive.shape(), drive.knee(), drive.gain());
}

template <class Pass, class Ladder>
void KV_Formant_Effect_Base<Pass, Ladder>::select_type(unsigned index) {
  // Type indices put the LP-formant ladders first; positions put them last.
  const unsigned position = index < 4 ? index + 4 : index < 8 ? index - 4 : 4;
  // Index 2 gives position 6, index 5 gives position 1, and 8 or more gives position 4, the same
  // as index 0. Nothing is cleared on the switch.
  current_ladder = ladders[position].get();
}

template class KV_Formant_Effect_Base<KV_Pass_Effect_Mono, KV_Formant_Ladder_Base_Mono>;
template class KV_Formant_Effect_Base<KV_Pass_Effect_Stereo, KV_Formant_Ladder_Base_Stereo>;

// Positions 0 to 3 hold the formant ladders with one to four stages, 4 to 7 the LP-formant ladders
// in the same stage order; the offset of 4 in select_type depends on this.
KV_Formant_Effect_Mono::KV_Formant_Effect_Mono(float T)
    : KV_Formant_Effect_Base(T, {
                                    std::make_unique<KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(T),
                                    std::make_unique<KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(T),
                                }) {}

void KV_Formant_Effect_Mono::process_sample(float* io) {
  current_ladder->process_sample(io);
  *io *= output_gain;
}

void KV_Formant_Effect_Mono::process_block(float* io, unsigned n) {
  // The gain follows the ladder, so it scales the output without changing the level that the
  // ladder's saturation sees.
  current_ladder->process_block(io, n);
  for (unsigned i = 0; i < n; ++i) io[i] *= output_gain;
}

KV_Formant_Effect_Stereo::KV_Formant_Effect_Stereo(float T)
    : KV_Formant_Effect_Base(T, {
                                    std::make_unique<KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo>(T),
                                    std::make_unique<KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo>(T),
                                }) {}

void KV_Formant_Effect_Stereo::process_sample(float* left, float* right) {
  current_ladder->process_sample(left, right);
  *left *= output_gain;
  *right *= output_gain;
}

void KV_Formant_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  current_ladder->process_block(left, right, n);
  // Both channels take the same gain, which keeps the balance between them as the ladder left it.
  for (unsigned i = 0; i < n; ++i) {
    left[i] *= output_gain;
    right[i] *= output_gain;
  }
}
