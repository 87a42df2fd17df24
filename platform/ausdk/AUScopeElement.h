// Elements (a parameter store, plus a stream format and buffers for the
// input and output busses) and the scopes that hold them.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "AUBufferList.h"
#include "CAStreamBasicDescription.h"

class AUBase;

class AUElement {
 public:
  explicit AUElement(AUBase& inAudioUnit) : mAudioUnit(inAudioUnit) {}
  virtual ~AUElement() = default;
  AUElement(const AUElement&) = delete;
  AUElement& operator=(const AUElement&) = delete;

  AUBase& GetAudioUnit() const { return mAudioUnit; }

  // Declares parameters 0 to inNumberOfParameters - 1, all 0. Call while
  // nothing renders (at construction).
  void UseIndexedParameters(UInt32 inNumberOfParameters);
  UInt32 GetNumberOfParameters() const { return mNumberOfParameters; }
  bool HasParameterID(AudioUnitParameterID inID) const { return inID < mNumberOfParameters; }

  // Lock-free: any thread may set while the render thread reads. Values are
  // kept as given, outside a parameter's range too; an unknown ID reads 0.
  AudioUnitParameterValue GetParameter(AudioUnitParameterID inID) const;
  // kAudioUnitErr_InvalidParameter for an unknown ID,
  // kAudioUnitErr_InvalidParameterValue for a NaN or infinite value.
  OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitParameterValue inValue);

 private:
  AUBase& mAudioUnit;
  std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mParameters;
  UInt32 mNumberOfParameters = 0;
};

class AUIOElement : public AUElement {
 public:
  // 44100 Hz stereo, 32-bit float, non-interleaved.
  explicit AUIOElement(AUBase& inAudioUnit);

  const CAStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
  void SetStreamFormat(const CAStreamBasicDescription& inFormat) { mStreamFormat = inFormat; }
  UInt32 NumberChannels() const { return mStreamFormat.NumberChannels(); }

  // Sizes the element's own buffers for the current format.
  void AllocateBuffer(UInt32 inMaxFrames) { mIOBuffer.Allocate(mStreamFormat, inMaxFrames); }
  AUBufferList& GetIOBuffer() { return mIOBuffer; }
  AudioBufferList& GetBufferList() { return mIOBuffer.GetBufferList(); }

 private:
  CAStreamBasicDescription mStreamFormat;
  AUBufferList mIOBuffer;
};

class AUScope {
 public:
  void Initialize(AUBase& inAudioUnit, AudioUnitScope inScope, UInt32 inNumberOfElements);
  UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
  // nullptr when the element does not exist.
  AUElement* GetElement(AudioUnitElement inElement) const {
    return inElement < mElements.size() ? mElements[inElement].get() : nullptr;
  }
  // nullptr outside the input and output scopes, whose elements are busses.
  AUIOElement* GetIOElement(AudioUnitElement inElement) const {
    const bool busses = mScope == kAudioUnitScope_Input || mScope == kAudioUnitScope_Output;
    return busses ? static_cast<AUIOElement*>(GetElement(inElement)) : nullptr;
  }

 private:
  AudioUnitScope mScope = kAudioUnitScope_Global;
  std::vector<std::unique_ptr<AUElement>> mElements;
};
