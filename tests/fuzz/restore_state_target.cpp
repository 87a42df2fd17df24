// Arbitrary property lists (XML or binary) into RestoreState of one effect, then a few blocks
// rendered: whatever the state holds (values out of range, records cut short or made up), the
// effect renders finite, bounded audio.
#include "cf_ref.h"
#include "fuzz_effects.h"

// Input: the effect, a byte whose bit 0 asks for stereo, then the property list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kvfuzz::FuzzInput input(data, size);
  const std::uint8_t pick = input.byte();
  const UInt32 channels = input.byte() & 0x01 ? 2 : 1;
  const auto bytes = input.rest();
  kvhost::CFRef<CFDataRef> list(CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
  CFPropertyListFormat format{};
  kvhost::CFRef<CFPropertyListRef> state(
      CFPropertyListCreateWithData(kCFAllocatorDefault, list.get(), kCFPropertyListImmutable, &format, nullptr));
  auto effect = kvfuzz::open_effect(pick, channels);
  effect->try_restore_state(state.get());
  kvfuzz::render_and_check(*effect, channels, kvfuzz::kSliceFrames, kvfuzz::kSlices);
  return 0;
}
