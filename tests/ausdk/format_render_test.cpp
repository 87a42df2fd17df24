// Stream formats, the maximum frames, and the render path: checks before
// rendering, the input pull, processing in place and the denormal mode.
#include <gtest/gtest.h>

#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "KVTestGain.h"
#include "UnitTesting.h"

namespace {

// Whether the current floating-point mode flushes a denormal result to 0.
bool denormalsFlushed() {
  // Checks how a unit negotiates stream formats and maximum frames, and what a render does with
  // the host's buffers. Formats and limits are set while the unit is uninitialized, initialization
  // judges them together, and rendering comes after that. The unit under test sits behind a C
  // handle, so ProbeGain leaves what it saw during a render in statics for the test to read. The
  // Render fixture feeds ramps through a gain of 0.5, which makes the expected samples easy to
  // work out.
  volatile float tiny = 1e-30f;
  // The product is about 1e-40, below the smallest normal float (about 1.2e-38) yet still
  // representable as a denormal, so it equals 0 only when flushing is on. volatile keeps the
  // multiplication from being done at compile time.
  volatile float scale = 1e-10f;
  return tiny * scale == 0.0f;
}

class ProbeGain : public KVTestGain {
 public:
  using KVTestGain::KVTestGain;
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                              AudioBufferList& outBuffer, UInt32 inFramesToProcess) override {
    sInPlace = &inBuffer == &outBuffer;
    // Has to be asked inside the call, since the mode is expected to be back to normal once the
    // render returns.
    sFlushed = denormalsFlushed();
    sOutputData = outBuffer.mBuffers[0].mData;
    return KVTestGain::ProcessBufferLists(ioActionFlags, inBuffer, outBuffer, inFramesToProcess);
  }
  static inline bool sInPlace = false;
  static inline bool sFlushed = false;
  static inline void* sOutputData = nullptr;
};

class MonoOnlyGain : public KVTestGain {
 public:
  using KVTestGain::KVTestGain;
  UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override {
    // Static because the caller receives a pointer to it that outlives the call. A null outInfo
    // asks for the count alone.
    static const AUChannelInfo mono[] = {{1, 1}};
    if (outInfo != nullptr) *outInfo = mono;
    return 1;
  }
};

// Returns 0 if the property cannot be read, as the status is dropped.
UInt32 maxFrames(AudioUnit inUnit) {
  UInt32 frames = 0, size = sizeof frames;
  AudioUnitGetProperty(inUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &frames, &size);
  return frames;
}

OSStatus setMaxFrames(AudioUnit inUnit, UInt32 inFrames) {
  return AudioUnitSetProperty(inUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &inFrames,
                              sizeof inFrames);
}

TEST(StreamFormat, DefaultsToStereoFloatAt44100And1156Frames) {
  OpenUnit<KVTestGain> unit;
  AudioStreamBasicDescription format{};
  UInt32 size = sizeof format;
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, &size),
            noErr);
  EXPECT_TRUE(CAStreamBasicDescription(format) == floatFormat(44100, 2));
  EXPECT_EQ(maxFrames(unit), 1156u);
}

TEST(StreamFormat, OnlyMonoOrStereoNonInterleavedFloatIsAccepted) {
  OpenUnit<KVTestGain> unit;
  AudioStreamBasicDescription interleaved = floatFormat(44100, 2);
  interleaved.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved;
  // Interleaved stereo puts both 4-byte samples in one frame, hence 8 bytes; the non-interleaved
  // format counts 4 for each channel.
  interleaved.mBytesPerFrame = interleaved.mBytesPerPacket = 8;
  AudioStreamBasicDescription integer = floatFormat(44100, 2);
  integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsNonInterleaved;
  integer.mBitsPerChannel = 16;
  integer.mBytesPerFrame = integer.mBytesPerPacket = 2;
  for (const AudioStreamBasicDescription& format :
       {interleaved, integer, floatFormat(44100, 3), floatFormat(0, 2), floatFormat(44100, 0)})
    EXPECT_EQ(setFormat(unit, kAudioUnitScope_Input, format), kAudioUnitErr_FormatNotSupported);
  EXPECT_EQ(setFormat(unit, kAudioUnitScope_Input, floatFormat(96000, 1)), noErr);
}

TEST(StreamFormat, InitializeRefusesUnequalOrUnofferedFormats) {
  {
    OpenUnit<KVTestGain> unit;
    // Mono is accepted on its own, but the output is still stereo, and that mismatch comes to
    // light at initialization.
    ASSERT_EQ(setFormat(unit, kAudioUnitScope_Input, floatFormat(44100, 1)), noErr);
    EXPECT_EQ(AudioUnitInitialize(unit), kAudioUnitErr_FormatNotSupported);
  }
  {
    OpenUnit<KVTestGain> unit;
    ASSERT_EQ(setFormat(unit, kAudioUnitScope_Output, floatFormat(48000, 2)), noErr);
    EXPECT_EQ(AudioUnitInitialize(unit), kAudioUnitErr_FormatNotSupported);
  }
  OpenUnit<MonoOnlyGain> mono;
  // The default formats agree with each other, but this unit offers just one channel in and one
  // out. The refusal leaves it uninitialized, so the formats can still be changed.
  EXPECT_EQ(AudioUnitInitialize(mono), kAudioUnitErr_FormatNotSupported);
  ASSERT_EQ(setFormat(mono, kAudioUnitScope_Input, floatFormat(44100, 1)), noErr);
  ASSERT_EQ(setFormat(mono, kAudioUnitScope_Output, floatFormat(44100, 1)), noErr);
  EXPECT_EQ(AudioUnitInitialize(mono), noErr);
}

TEST(StreamFormat, ChangesWhileInitializedAreRefused) {
  OpenUnit<KVTestGain> unit;
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  const Float64 rate = 48000;
  EXPECT_EQ(setMaxFrames(unit, 512), kAudioUnitErr_Initialized);
  EXPECT_EQ(setFormat(unit, kAudioUnitScope_Input, floatFormat(44100, 1)), kAudioUnitErr_Initialized);
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, &rate, sizeof rate),
            kAudioUnitErr_Initialized);
  // Setting what is already there is no change.
  EXPECT_EQ(setMaxFrames(unit, 1156), noErr);
  EXPECT_EQ(setFormat(unit, kAudioUnitScope_Input, floatFormat(44100, 2)), noErr);

  ASSERT_EQ(AudioUnitUninitialize(unit), noErr);
  EXPECT_EQ(setMaxFrames(unit, 512), noErr);
  EXPECT_EQ(maxFrames(unit), 512u);
}

TEST(StreamFormat, MaximumFramesOutsideTheLimitsAreRefused) {
  OpenUnit<KVTestGain> unit;
  EXPECT_EQ(setMaxFrames(unit, 0), kAudioUnitErr_InvalidPropertyValue);
  // The limit itself is allowed; one frame more is refused.
  EXPECT_EQ(setMaxFrames(unit, AUBase::kMaxFramesPerSliceLimit + 1), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(setMaxFrames(unit, AUBase::kMaxFramesPerSliceLimit), noErr);
}

class Render : public ::testing::Test {
 protected:
  // The frame limit must be set before a test initializes the unit, since a change is refused
  // afterwards. Sample i is i on the left and -i on the right, so a render should leave i/2 and
  // -i/2.
  void SetUp() override {
    ASSERT_EQ(setMaxFrames(unit, kFrames), noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0, 0.5f, 0), noErr);
    for (UInt32 i = 0; i < kFrames; ++i) {
      left[i] = float(i);
      right[i] = -float(i);
    }
  }
  OSStatus render(UInt32 inFrames, AudioBufferList* inList = nullptr) {
    AudioUnitRenderActionFlags flags = 0;
    const AudioTimeStamp time{};
    return AudioUnitRender(unit, &flags, &time, 0, inFrames, inList != nullptr ? inList : buffers.list());
  }
  static constexpr UInt32 kFrames = 64;
  OpenUnit<ProbeGain> unit;
  std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
  // Holds raw pointers into the two vectors, so it is declared after them and they must not be
  // resized.
  StereoBufferList buffers{left.data(), right.data(), kFrames};
};

TEST_F(Render, RefusesAnUninitializedUnitAndTooManyFrames) {
  EXPECT_EQ(render(kFrames), kAudioUnitErr_Uninitialized);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  EXPECT_EQ(render(kFrames + 1), kAudioUnitErr_TooManyFramesToProcess);
  // Had the refused render run, this sample would be 0.5.
  EXPECT_EQ(left[1], 1.0f);  // nothing was processed
  EXPECT_EQ(render(kFrames), noErr);
}

TEST_F(Render, RefusesBufferListsThatDoNotMatchTheOutput) {
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  StereoBufferList mono(left.data(), nullptr, kFrames);
  EXPECT_EQ(render(kFrames, mono.list()), kAudio_ParamError);
  // Claims 32 frames, or 128 bytes, where the render needs 256.
  StereoBufferList small(left.data(), right.data(), kFrames / 2);
  EXPECT_EQ(render(kFrames, small.list()), kAudio_ParamError);
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{};
  EXPECT_EQ(AudioUnitRender(unit, &flags, &time, 1, kFrames, buffers.list()), kAudioUnitErr_InvalidElement);
}

TEST_F(Render, ProcessesTheHostBuffersInPlaceWithDenormalsFlushed) {
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // Besides checking the starting mode, this call raises the sticky underflow flag before the
  // register is saved. The later call raises it again, so the whole register can still compare
  // equal.
  ASSERT_FALSE(denormalsFlushed());
#if defined(__x86_64__)
  const unsigned before = _mm_getcsr();
#endif
  ASSERT_EQ(render(kFrames), noErr);
  EXPECT_TRUE(ProbeGain::sInPlace);
  EXPECT_EQ(ProbeGain::sOutputData, left.data());
  EXPECT_TRUE(ProbeGain::sFlushed);
  EXPECT_FALSE(denormalsFlushed());
#if defined(__x86_64__)
  EXPECT_EQ(_mm_getcsr(), before);
#endif
  EXPECT_EQ(left[10], 5.0f);
  EXPECT_EQ(right[10], -5.0f);
}

TEST_F(Render, ANullBufferGetsTheUnitsOwnBuffer) {
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  StereoBufferList empty(nullptr, nullptr, kFrames);
  // The constructor counts one buffer when the right pointer is null, so the second has to be
  // added by hand to match the stereo output.
  empty.mNumberBuffers = 2;
  ASSERT_EQ(render(kFrames, empty.list()), noErr);
  ASSERT_NE(empty.mBuffers[0].mData, nullptr);
  EXPECT_EQ(empty.mBuffers[0].mDataByteSize, kFrames * sizeof(float));
}

// Fills the pulled buffers with 2, or hands back buffers of its own holding 4.
struct Source {
  bool ownBuffers = false;
  // Has room for 64 frames, the same as Render::kFrames; a longer pull would run past it.
  float own[2][64] = {};
  UInt32 pulls = 0;

  static OSStatus pull(void* inRefCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32 inBusNumber,
                       UInt32 inNumberFrames, AudioBufferList* ioData) {
    auto& source = *static_cast<Source*>(inRefCon);
    ++source.pulls;
    if (inBusNumber != 0 || ioData->mNumberBuffers != 2) return kAudio_ParamError;
    for (UInt32 b = 0; b < 2; ++b) {
      auto* samples = static_cast<float*>(ioData->mBuffers[b].mData);
      if (source.ownBuffers) {
        samples = source.own[b];
        // Swapping the pointer hands the unit this memory in place of the buffer it offered.
        ioData->mBuffers[b].mData = samples;
      }
      for (UInt32 i = 0; i < inNumberFrames; ++i) samples[i] = source.ownBuffers ? 4.0f : 2.0f;
    }
    return noErr;
  }
};

TEST_F(Render, PullsTheInputThroughTheRenderCallbackIntoTheHostBuffers) {
  for (bool ownBuffers : {false, true}) {
    Source source;
    source.ownBuffers = ownBuffers;
    // The source lives for one round of the loop, so the callback must be set anew before the next
    // render. The unit stays initialized from the first round, and initializing it again still
    // succeeds.
    const AURenderCallbackStruct callback{&Source::pull, &source};
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                   sizeof callback),
              noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    ASSERT_EQ(render(kFrames), noErr);
    EXPECT_EQ(source.pulls, 1u);
    // The output lands in the host's buffer even when the callback supplied its own memory.
    EXPECT_EQ(ProbeGain::sOutputData, left.data());
    // With the gain of 0.5, samples of 4 become 2 and samples of 2 become 1.
    const float expected = ownBuffers ? 2.0f : 1.0f;
    EXPECT_EQ(left[kFrames - 1], expected);
    EXPECT_EQ(right[0], expected);
  }
}

}  // namespace
