#pragma once
// The custom Audio Unit properties that carry the sequence records, global
// scope: kSequenceProperty_N holds the record of sequence N in native byte
// order. The same IDs serve Dorn, Pell and VixV2.

#include <cstdint>

constexpr uint32_t kSequenceProperty_1 = 80101;
constexpr uint32_t kSequenceProperty_8 = 80108;

constexpr bool is_sequence_property(uint32_t id) { return id >= kSequenceProperty_1 && id <= kSequenceProperty_8; }
