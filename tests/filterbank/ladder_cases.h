/*
 * Supplies a table of named factories for the ladder classes, so that parameterized tests can run
 * one body over the whole bank. A factory builds its ladder, applies settings suited to its family
 * and returns it through the plain mono or stereo effect interface. Tests that need more than that
 * interface use drive_hard and sweep, which find the family again with dynamic_cast.
 */
#pragma once
// Every ladder class of the bank, Mono and Stereo twins side by side, built at a
// given period and set away from their defaults so that every coefficient takes
// part.

#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "filterbank/formant_ladder.h"
#include "filterbank/nonlinear_ladder.h"

namespace kv_test {

struct Ladder_Case {
  std::string name;
  // Plain function pointers keep a case copyable, as GoogleTest's value generators require; every
  // call builds a new, independent ladder.
  std::unique_ptr<KV_Effect_Mono> (*mono)(float T);
  std::unique_ptr<KV_Effect_Stereo> (*stereo)(float T);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Ladder_Case. Without it a failing case would be printed as raw bytes.
inline void PrintTo(const Ladder_Case& c, std::ostream* os) { *os << c.name; }

template <class Ladder>
void configure(Ladder& l) {
  l.set_resonance(0.9f);
  l.set_saturation(0.8f, 0.5f, 0.6666667f);
  // The branch not taken is discarded at compile time, so a ladder needs only the setters of its
  // own family. A class with neither filter base lands in the formant branch.
  if constexpr (std::is_base_of_v<KV_Filter_Pass_Effect_Mono, Ladder> ||
                std::is_base_of_v<KV_Filter_Pass_Effect_Stereo, Ladder>) {
    l.set_cutoff(1500.0f);
  } else {
    l.set_formant_1(530.0f);
    l.set_formant_2(1840.0f);
    l.set_formant_3(2480.0f);
  }
}

template <class Ladder>
std::unique_ptr<Ladder> make_configured(float T) {
  auto l = std::make_unique<Ladder>(T);
  configure(*l);
  return l;
}

template <class Mono, class Stereo>
Ladder_Case ladder_case(const char* name) {
  // The explicit return types turn the pointer to the concrete ladder into one to the interface;
  // without captures the lambdas convert to the function pointers of the case.
  return {name, [](float T) -> std::unique_ptr<KV_Effect_Mono> { return make_configured<Mono>(T); },
          [](float T) -> std::unique_ptr<KV_Effect_Stereo> { return make_configured<Stereo>(T); }};
}

// Pastes the two suffixes onto the class name and uses the bare name as the label, so both twins
// must exist under that scheme.
#define KV_LADDER_CASE(NAME) ladder_case<NAME##_Mono, NAME##_Stereo>(#NAME)

inline std::vector<Ladder_Case> all_ladder_cases() {
  return {
      KV_LADDER_CASE(KV_One_Stage_Nonlinear_Ladder_Effect),
      KV_LADDER_CASE(KV_Two_Stage_Nonlinear_Ladder_Effect),
      KV_LADDER_CASE(KV_Three_Stage_Nonlinear_Ladder_Effect),
      KV_LADDER_CASE(KV_Nonlinear_Ladder_Effect),
      KV_LADDER_CASE(KV_One_Stage_Nonlinear_BP_Ladder_Effect),
      KV_LADDER_CASE(KV_Two_Stage_Nonlinear_BP_Ladder_Effect),
      KV_LADDER_CASE(KV_Three_Stage_Nonlinear_BP_Ladder_Effect),
      KV_LADDER_CASE(KV_Nonlinear_BP_Ladder_Effect),
      KV_LADDER_CASE(KV_One_Stage_Nonlinear_HP_Ladder_Effect),
      KV_LADDER_CASE(KV_Two_Stage_Nonlinear_HP_Ladder_Effect),
      KV_LADDER_CASE(KV_Three_Stage_Nonlinear_HP_Ladder_Effect),
      KV_LADDER_CASE(KV_Nonlinear_HP_Ladder_Effect),
      KV_LADDER_CASE(KV_One_Stage_Nonlinear_Formant_Ladder_Effect),
      KV_LADDER_CASE(KV_Two_Stage_Nonlinear_Formant_Ladder_Effect),
      KV_LADDER_CASE(KV_Three_Stage_Nonlinear_Formant_Ladder_Effect),
      KV_LADDER_CASE(KV_Four_Stage_Nonlinear_Formant_Ladder_Effect),
      KV_LADDER_CASE(KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect),
      KV_LADDER_CASE(KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect),
      KV_LADDER_CASE(KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect),
      KV_LADDER_CASE(KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect),
  };
}

#undef KV_LADDER_CASE

}  // namespace kv_test

namespace kv_test {

// Full drive and resonance 1: stage 1 undamped, the clipper at its steepest.
inline void drive_hard(KV_Effect_Mono& e) {
  // The cast gives null for the other family, so an effect that belongs to neither passes through
  // unchanged.
  if (auto* l = dynamic_cast<KV_Nonlinear_Ladder_Base_Mono*>(&e)) {
    l->set_resonance(1.0f);
    l->set_saturation(1.0f, 0.1f, 0.6666667f);
  }
  if (auto* l = dynamic_cast<KV_Formant_Ladder_Base_Mono*>(&e)) {
    l->set_resonance(1.0f);
    l->set_saturation(1.0f, 0.1f, 0.6666667f);
  }
}

// Moves the ladder's cutoff, or its three formants, to hz and below it.
inline void sweep(KV_Effect_Mono& e, float hz) {
  if (auto* l = dynamic_cast<KV_Filter_Pass_Effect_Mono*>(&e)) l->set_cutoff(hz);
  if (auto* l = dynamic_cast<KV_Formant_Pass_Effect_Mono*>(&e)) {
    // With hz = 16000 the formants are 4000, 9600 and 16000.
    l->set_formant_1(hz * 0.25f);
    l->set_formant_2(hz * 0.6f);
    l->set_formant_3(hz);
  }
}

}  // namespace kv_test
