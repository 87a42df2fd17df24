// Arbitrary bytes into one sequence property of one effect, then a few blocks rendered: a write
// that is refused changes nothing, and whatever record is taken renders finite, bounded audio.
#include "engine_host.h"
#include "fuzz_effects.h"
#include "sequence_properties.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::vector<std::uint8_t> read_record(AudioUnit unit, AudioUnitPropertyID id) {
  UInt32 size = 0;
  Boolean writable = false;
  AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, 0, &size, &writable);
  std::vector<std::uint8_t> record(size);
  AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, record.data(), &size);
  return record;
}

}  // namespace

// Input: the effect, then a byte whose bits 0-2 pick the sequence, bit 3 stereo and bit 4 stereo
// split; the rest is the property data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::FuzzInput input(data, size);
  const std::uint8_t pick = input.byte();
  const std::uint8_t choice = input.byte();
  const UInt32 channels = choice & 0x08 ? 2 : 1;
  auto effect = kvfuzz::open_effect(pick, channels);
  if (choice & 0x10) AudioUnitSetParameter(effect->unit(), kParam_StereoSplit, kAudioUnitScope_Global, 0, 1.0f, 0);

  const AudioUnitPropertyID id = kSequenceProperty_1 + (choice & 0x07);
  const auto before = read_record(effect->unit(), id);
  const auto record = input.rest();
  const OSStatus status = AudioUnitSetProperty(effect->unit(), id, kAudioUnitScope_Global, 0, record.data(),
                                               static_cast<UInt32>(record.size()));
  if (status != noErr && read_record(effect->unit(), id) != before) {
    std::fprintf(stderr, "fuzz check failed: a refused record write changed the record\n");
    std::abort();
  }
  kvfuzz::render_and_check(*effect, channels, kvfuzz::kSliceFrames, kvfuzz::kSlices);
  return 0;
}
