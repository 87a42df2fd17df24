#pragma once
// Steps over a product's arrays of slot effects, one effect per slot, each
// held by a std::unique_ptr.

#include <memory>

// Gives every entry a new effect for `sample_period`.
template <class Effects>
void create_all(Effects& effects, float sample_period) {
  for (auto& e : effects) e = std::make_unique<typename Effects::value_type::element_type>(sample_period);
}

// Gives every entry's effect the new `sample_period`.
template <class Effects>
void set_period_all(Effects& effects, float sample_period) {
  for (auto& e : effects) e->set_sample_period(sample_period);
}
