// The host tests' probe effect: out[n] = in[n] + Echo * in[n - 64] per channel, with a tail of
// 0.01 s so the host's tail rendering shows, and a 16-byte custom property 64000.
// Built a second time with KV_PROBE_BROKEN as KVBrokenProbe, whose faults the validator must
// report: a default outside its range, non-finite output in slices of 7 frames and at 192 kHz, short custom
// property data accepted, and a RestoreState that accepts anything and restores nothing.
// Built a third time with KV_PROBE_WIDE as KVWideProbe, sound but for one fault: Echo ranges up
// to 3e38 and names its values with a single string.
#include "AUEffectBase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr AudioUnitParameterID kEcho = 0;
constexpr AudioUnitPropertyID kTagProperty = 64000;
constexpr UInt32 kTagSize = 16;
// Both the delay and the length of each channel's history, so the slot about to be overwritten
// holds the sample from exactly 64 frames ago.
constexpr UInt32 kEchoFrames = 64;
// Mono to mono and stereo to stereo. SupportedNumChannels returns the number of entries as a
// literal 2, so a new pair here needs that changed as well.
const AUChannelInfo kChannels[] = {{1, 1}, {2, 2}};

#ifdef KV_PROBE_BROKEN
constexpr bool kBroken = true;
#else
constexpr bool kBroken = false;
#endif
#ifdef KV_PROBE_WIDE
constexpr bool kWide = true;
#else
constexpr bool kWide = false;
#endif

class KVHostProbe : public AUEffectBase {
 public:
  explicit KVHostProbe(AudioComponentInstance instance) : AUEffectBase(instance) {
    // Order matters: the elements must exist before the global one can be given parameter storage,
    // and the storage before SetParameter can write to it.
    CreateElements();
    Globals()->UseIndexedParameters(1);
    // Matches the defaultValue that GetParameterInfo reports, so a new instance starts at its
    // stated default.
    SetParameter(kEcho, kBroken ? 2.0f : 0.5f);
  }

  OSStatus Initialize() override {
    if (OSStatus status = AUEffectBase::Initialize(); status != noErr) return status;
    // Sized from the output's channel count, because ProcessBufferLists indexes history_ by output
    // buffer. If the base class fails, the old history is left as it was.
    history_.assign(GetOutput(0)->NumberChannels(), std::vector<Float32>(kEchoFrames, 0.0f));
    position_ = 0;
    return noErr;
  }

  OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override {
    // Silences the history without resizing it, so sound from before the reset cannot echo into
    // what follows. Before Initialize there are no channels and the loop does nothing.
    for (auto& channel : history_) std::fill(channel.begin(), channel.end(), 0.0f);
    position_ = 0;
    return AUEffectBase::Reset(scope, element);
  }

  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override {
    if (scope != kAudioUnitScope_Global || id != kEcho) return kAudioUnitErr_InvalidParameter;
    info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
                 kAudioUnitParameterFlag_HasCFNameString;
    info.cfNameString = CFSTR("Echo");
    std::strcpy(info.name, "Echo");
    info.unit = kAudioUnitParameterUnit_Generic;
    info.minValue = 0.0f;
    info.maxValue = kWide ? 3e38f : 1.0f;
    info.defaultValue = kBroken ? 2.0f : 0.5f;
    return noErr;
  }

  OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) override {
    if (!kWide || scope != kAudioUnitScope_Global || id != kEcho)
      return AUEffectBase::GetParameterValueStrings(scope, id, strings);
    // A null pointer just asks whether strings exist, and noErr answers yes. Otherwise the caller
    // receives a newly created array and owns that reference.
    if (strings) {
      const void* names[] = {CFSTR("Some")};
      *strings = CFArrayCreate(nullptr, names, 1, &kCFTypeArrayCallBacks);
    }
    return noErr;
  }

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                           Boolean& writable) override {
    if (scope == kAudioUnitScope_Global && id == kTagProperty) {
      size = kTagSize;
      writable = true;
      return noErr;
    }
    return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
  }

  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override {
    if (scope == kAudioUnitScope_Global && id == kTagProperty) {
      // Copies the full 16 bytes that GetPropertyInfo announces, so the caller's buffer must have
      // room for them.
      std::memcpy(data, tag_, kTagSize);
      return noErr;
    }
    return AUEffectBase::GetProperty(id, scope, element, data);
  }

  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                       UInt32 size) override {
    if (scope == kAudioUnitScope_Global && id == kTagProperty) {
      if (size < kTagSize && !kBroken) return kAudioUnitErr_InvalidPropertyValue;
      // Bytes past the sixteenth are ignored. In the broken build 4 bytes replace tag_[0] to
      // tag_[3] and the other 12 keep their values. Null data of an accepted size changes nothing
      // and still succeeds.
      if (data) std::memcpy(tag_, data, std::min(size, kTagSize));
      return noErr;
    }
    return AUEffectBase::SetProperty(id, scope, element, data, size);
  }

  OSStatus RestoreState(CFPropertyListRef state) override {
    return kBroken ? noErr : AUEffectBase::RestoreState(state);
  }

  // The echo ends 64 frames after the input does, which 0.01 s covers at 6400 Hz and above; at
  // 44.1 kHz it is 441 frames.
  Float64 GetTailTime() override { return 0.01; }
  bool SupportsTail() override { return true; }
  OSStatus Version() override { return 0x00010000; }

  UInt32 SupportedNumChannels(const AUChannelInfo** info) override {
    if (info) *info = kChannels;
    return 2;
  }

  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& in, AudioBufferList& out,
                              UInt32 frames) override {
    const Float32 echo = GetParameter(kEcho);
    UInt32 position = position_;
    for (UInt32 c = 0; c < out.mNumberBuffers; ++c) {
      const auto* source = static_cast<const Float32*>(in.mBuffers[c].mData);
      auto* target = static_cast<Float32*>(out.mBuffers[c].mData);
      auto& history = history_[c];
      // Each channel starts from the same slot. position_ moves on once, after the loop; advancing
      // it per channel would shift the second channel's delay.
      position = position_;
      for (UInt32 i = 0; i < frames; ++i) {
        // Copied before target is written, so the result stays right when input and output share a
        // buffer.
        const Float32 dry = source[i];
        target[i] = dry + echo * history[position];
        // Stored after the old sample has been read: frame 0 fills slot 0 and frame 64 reads it
        // back. Keeping the dry input rather than the output gives a single echo, not a decaying
        // series.
        history[position] = dry;
        position = (position + 1) % kEchoFrames;
      }
      const bool broken_here = frames == 7 || GetOutput(0)->GetStreamFormat().mSampleRate >= 192000.0;
      if (kBroken && broken_here) target[frames / 2] = std::numeric_limits<Float32>::quiet_NaN();
    }
    position_ = position;
    // Silent input can still yield sound from the history. If the flag stayed set, a host could
    // take the tail for silence.
    flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
  }

 private:
  std::vector<std::vector<Float32>> history_;
  // Next slot to read and overwrite, from 0 to 63, shared by all channels.
  UInt32 position_ = 0;
  unsigned char tag_[kTagSize] = {};
};

}  // namespace

COMPONENT_ENTRY(KVHostProbe)
