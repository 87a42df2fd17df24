/*
 * Routes audio and settings to one selected ladder out of twelve that are all built up front, so
 * switching type allocates nothing here. The cutoff, resonance and drive setters store a value and
 * pass it to the selected ladder alone. select_type moves the pointer and replays the stored
 * values, which is how a ladder catches up on changes made while another was selected. reset, by
 * contrast, reaches all twelve.
 */
#include "filter_effect.h"

template <class Pass, class Ladder>
KV_Filter_Effect_Base<Pass, Ladder>::KV_Filter_Effect_Base(float T, Ladders built)
    : Pass(T), ladders(std::move(built)) {
  // Only ladder 0 receives the defaults here (880 Hz, resonance 0.5, drive 0.3333); the others
  // wait for select_type. The pointer owns nothing: the array keeps the ladder alive.
  current_ladder = ladders[0].get();
  current_ladder->set_cutoff(cutoff);
  current_ladder->set_resonance(resonance);
  current_ladder->set_saturation(drive.shape(), drive.knee(), drive.gain());
}

template <class Pass, class Ladder>
void KV_Filter_Effect_Base<Pass, Ladder>::reset() {
  // Unselected ladders are included because select_type clears nothing: one selected later would
  // otherwise resume with signal from before the reset.
  for (auto& ladder : ladders) ladder->set_sample_period(this->oversampled_period);
}

template <class Pass, class Ladder>
void KV_Filter_Effect_Base<Pass, Ladder>::set_cutoff(float hz) {
  cutoff = hz;
  current_ladder->set_cutoff(hz);
}

template <class Pass, class Ladder>
void KV_Filter_Effect_Base<Pass, Ladder>::set_resonance(float r) {
  resonance = r;
  current_ladder->set_resonance(r);
}

template <class Pass, class Ladder>
void KV_Filter_Effect_Base<Pass, Ladder>::set_drive(float v) {
  // A drive of 2 clamps to 1 and gives shape 1, knee 0.1 and gain 2/3; a following 1.5 also clamps
  // to 1, so set returns false and the ladder is left alone.
  if (drive.set(v)) current_ladder->set_saturation(drive.shape(), drive.knee(), drive.gain());
}

template <class Pass, class Ladder>
void KV_Filter_Effect_Base<Pass, Ladder>::select_type(unsigned index) {
  // Index 6 is 4 * 1 + 3 - 1, the three-stage band-pass ladder.
  current_ladder = ladders[index < ladder_count ? index : 0].get();
  current_ladder->set_cutoff(cutoff);
  current_ladder->set_resonance(resonance);
  current_ladder->set_saturation(drive.shape(), drive.knee(), drive.gain());
}

// The template bodies live in this .cpp, so another Pass and Ladder pair needs its own line here
// to link.
template class KV_Filter_Effect_Base<KV_Pass_Effect_Mono, KV_Nonlinear_Ladder_Base_Mono>;
template class KV_Filter_Effect_Base<KV_Pass_Effect_Stereo, KV_Nonlinear_Ladder_Base_Stereo>;

// The list order must follow the index formula: position 9 is the two-stage high-pass ladder, 4 *
// 2 + 2 - 1. The entries all convert to the same base pointer, so a swapped pair would still
// compile and select the wrong filter.
KV_Filter_Effect_Mono::KV_Filter_Effect_Mono(float T)
    : KV_Filter_Effect_Base(T, {
                                   std::make_unique<KV_One_Stage_Nonlinear_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Two_Stage_Nonlinear_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Three_Stage_Nonlinear_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Nonlinear_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_One_Stage_Nonlinear_BP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Nonlinear_BP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_One_Stage_Nonlinear_HP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono>(T),
                                   std::make_unique<KV_Nonlinear_HP_Ladder_Effect_Mono>(T),
                               }) {}

KV_Filter_Effect_Stereo::KV_Filter_Effect_Stereo(float T)
    : KV_Filter_Effect_Base(T, {
                                   std::make_unique<KV_One_Stage_Nonlinear_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Two_Stage_Nonlinear_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Three_Stage_Nonlinear_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Nonlinear_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_One_Stage_Nonlinear_BP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Nonlinear_BP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_One_Stage_Nonlinear_HP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Stereo>(T),
                                   std::make_unique<KV_Nonlinear_HP_Ladder_Effect_Stereo>(T),
                               }) {}
