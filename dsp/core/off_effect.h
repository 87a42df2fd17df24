/*
 * Overwrites one sample or a whole block with zeros, in mono or stereo; the classes add no state
 * of their own, so the remaining overrides are empty and reset() has nothing to clear.
 */
#pragma once
// The silent effect: writes zeros whatever it is given.

#include <algorithm>

#include "effect.h"

class KV_Off_Effect_Mono : public KV_Effect_Mono {
 public:
  explicit KV_Off_Effect_Mono(float sample_period) : KV_Effect_Mono(sample_period) {}
  void process_sample(float* io) override { *io = 0.0f; }
  void process_block(float* io, unsigned n) override { std::fill(io, io + n, 0.0f); }
  void hook() override {}
  void update_for_sample_period() override {}
  void reset() override {}
};

class KV_Off_Effect_Stereo : public KV_Effect_Stereo {
 public:
  explicit KV_Off_Effect_Stereo(float sample_period) : KV_Effect_Stereo(sample_period) {}
  void process_sample(float* left, float* right) override { *left = *right = 0.0f; }
  void process_block(float* left, float* right, unsigned n) override {
    // Both channels share the one length n; at n = 0 neither buffer is touched.
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
  }
  void hook() override {}
  void update_for_sample_period() override {}
  void reset() override {}
};
