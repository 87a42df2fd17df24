#pragma once
// The mix of the slots into the wet sum and the wet/dry blend, over blocks.

#include <cstdint>

enum KV_Sequence_Type : int32_t { kSequence_Off = 0, kSequence_Level = 1, kSequence_Curve = 2 };

// Adds one slot channel to the mix: Curve adds slot * mix_level * envelope
// (the slot buffer keeps slot * mix_level), Level adds slot * mix_level; every
// other type adds nothing.
void mix_slot(int32_t type, float mix_level, float* slot, const float* envelope, float* mix, uint32_t frames);

// mix = mix * wet + in * (1 - wet) for wet >= 0, and mix * wet + in (the dry
// input at unity) for a negative wet level. A dry level of 0 adds nothing, so
// that a non-finite input leaves the wet mix alone.
void blend_wet_dry(float* mix, const float* in, float wet_level, float dry_level, uint32_t frames);

// out = mix * output_level.
void apply_output_level(const float* mix, float output_level, float* out, uint32_t frames);
