#pragma once
// The vectors of the formant ladders' block loop: four lanes per channel, and
// four lanes with one value per channel or filter.
//
// An AVX function and a baseline one pass 8-lane values differently, so none
// may cross a call: every function that takes or returns lanes is always
// inlined, and lanes change type with __builtin_bit_cast, which is no call
// even in an unoptimised build.

#include <cstdint>

template <unsigned Channels>
struct KV_Lane_Types;

template <>
struct KV_Lane_Types<1> {
  using Values = float __attribute__((vector_size(16)));
  using Mask = std::int32_t __attribute__((vector_size(16)));
};

template <>
struct KV_Lane_Types<2> {
  using Values = float __attribute__((vector_size(32)));
  using Mask = std::int32_t __attribute__((vector_size(32)));
};

using KV_Four_Lanes = float __attribute__((vector_size(16)));
