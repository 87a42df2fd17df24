/*
 * Scales and sums whole blocks with vDSP, working in place on the mix and, for Curve, on the slot
 * buffer too.
 */
#include "mix_law.h"

#include <Accelerate/Accelerate.h>

void mix_slot(int32_t type, float mix_level, float* slot, const float* envelope, float* mix, uint32_t frames) {
  if (type == kSequence_Curve) {
    vDSP_vsmul(slot, 1, &mix_level, slot, 1, frames);
    vDSP_vma(slot, 1, envelope, 1, mix, 1, mix, 1, frames);
  } else if (type == kSequence_Level) {
    vDSP_vsma(slot, 1, &mix_level, mix, 1, mix, 1, frames);
  }
}

void blend_wet_dry(float* mix, const float* in, float wet_level, float dry_level, uint32_t frames) {
  vDSP_vsmul(mix, 1, &wet_level, mix, 1, frames);
  // A negative wet level ignores dry_level: at -0.5 the result is mix * -0.5 + in, whereas 0.25
  // with a dry level of 0.75 crossfades.
  if (wet_level < 0.0f)
    vDSP_vadd(mix, 1, in, 1, mix, 1, frames);
  else if (dry_level != 0.0f)  // a dry level of 0 adds nothing, not a non-finite input times 0
    vDSP_vsma(in, 1, &dry_level, mix, 1, mix, 1, frames);
}

void apply_output_level(const float* mix, float output_level, float* out, uint32_t frames) {
  vDSP_vsmul(mix, 1, &output_level, out, 1, frames);
}
