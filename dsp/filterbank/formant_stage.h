#pragma once
// The state of one formant ladder stage between blocks: three state-variable
// bands tuned to the three formants of a vowel, fed the same saturated input
// and sharing one damping. The block loop works on KV_Formant_Lanes.

#include "ladder_stage.h"

// What a formant stage passes on: the sum of its three band-pass values, or
// band 1's low-pass value plus the band-pass values of bands 2 and 3.
enum class KV_Formant_Tap { band_pass, low_pass };

// The three bands of one stage side by side, band k in lane k; lane 3 is unused.
struct KV_Formant_Stage {
  using Bands = float __attribute__((vector_size(16)));
  Bands low{}, band{}, high{};

  KV_Ladder_Stage get(unsigned k) const { return {low[k], band[k], high[k]}; }
};
