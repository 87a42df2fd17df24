#pragma once
// Checks shared by the filter effect and the formant effect.

#include <gtest/gtest.h>

#include <vector>

#include "../dsp_core/signal_helpers.h"

namespace kv_test {

// Runs noise through every ladder the effect selects by type 0 .. types - 1,
// re-sends the same period, and expects each ladder to answer silence with
// silence: the reset reaches every ladder, not only the current one.
template <class Effect>
void expect_same_period_clears_every_type(Effect& e, float T, unsigned types) {
  for (unsigned t = 0; t < types; ++t) {
    e.select_type(t);
    auto x = noise(100, t + 1);
    e.process_block(x.data(), 100);
  }
  e.set_sample_period(T);
  const std::vector<float> zeros(64, 0.0f);
  for (unsigned t = 0; t < types; ++t) {
    e.select_type(t);
    auto y = zeros;
    e.process_block(y.data(), 64);
    EXPECT_EQ(y, zeros) << "type " << t;
  }
}

}  // namespace kv_test
