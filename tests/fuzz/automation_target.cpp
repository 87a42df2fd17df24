// Arbitrary parameter values (finite, in range or not) and host tempi between slices of a render:
// whatever a host sets at whatever moment, the effect renders finite, bounded audio.
#include "fuzz_effects.h"

#include <cmath>

// Input: the effect, a byte whose bit 0 asks for stereo, then steps of six bytes: an operation
// (bit 7: a host tempo, else the parameter it picks from the effect's list), a float, and the
// length of the slice rendered after it (1 to 256 frames).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::FuzzInput input(data, size);
  const std::uint8_t pick = input.byte();
  const UInt32 channels = input.byte() & 0x01 ? 2 : 1;
  auto effect = kvfuzz::open_effect(pick, channels);
  const auto ids = effect->parameter_ids();
  while (!input.empty()) {
    const std::uint8_t operation = input.byte();
    const float value = input.number();
    const UInt32 frames = input.byte() + 1u;
    // A host hands over finite numbers; the platform refuses the others before any effect sees them.
    if (std::isfinite(value)) {
      if (operation & 0x80)
        effect->set_host_tempo(value);
      else
        AudioUnitSetParameter(effect->unit(), ids[operation % ids.size()], kAudioUnitScope_Global, 0, value, 0);
    }
    kvfuzz::render_and_check(*effect, channels, frames, 1);
  }
  return 0;
}
