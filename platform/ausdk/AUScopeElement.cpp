/*
 * Stores parameter values as atomics indexed by ID, gives busses their default format, and fills a
 * scope with elements of the type that fits it.
 */
#include "AUScopeElement.h"

#include <cmath>

#include "AUBase.h"

void AUElement::UseIndexedParameters(UInt32 inNumberOfParameters) {
  mParameters.reset(new std::atomic<AudioUnitParameterValue>[inNumberOfParameters]);
  // Stored one by one because, before C++20, a new array of atomics holds no defined values.
  // Calling this again discards earlier settings.
  for (UInt32 i = 0; i < inNumberOfParameters; ++i) mParameters[i].store(0.0f);
  mNumberOfParameters = inNumberOfParameters;
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID inID) const {
  // Relaxed order is enough: each value stands alone and publishes no other data.
  return HasParameterID(inID) ? mParameters[inID].load(std::memory_order_relaxed) : 0.0f;
}

OSStatus AUElement::SetParameter(AudioUnitParameterID inID, AudioUnitParameterValue inValue) {
  if (!HasParameterID(inID)) return kAudioUnitErr_InvalidParameter;
  if (!std::isfinite(inValue)) return kAudioUnitErr_InvalidParameterValue;
  mParameters[inID].store(inValue, std::memory_order_relaxed);
  return noErr;
}

AUIOElement::AUIOElement(AUBase& inAudioUnit)
    : AUElement(inAudioUnit), mStreamFormat(44100.0, 2, CAStreamBasicDescription::kPCMFormatFloat32, false) {}

void AUScope::Initialize(AUBase& inAudioUnit, AudioUnitScope inScope, UInt32 inNumberOfElements) {
  mScope = inScope;
  // Destroys the old elements, so pointers obtained from GetElement earlier become invalid.
  mElements.clear();
  for (UInt32 i = 0; i < inNumberOfElements; ++i) {
    // AUScope::GetIOElement casts without a check in the input and output scopes, so these two
    // must hold only AUIOElement types.
    switch (inScope) {
      case kAudioUnitScope_Input:
        mElements.push_back(std::make_unique<AUInputElement>(inAudioUnit));
        break;
      case kAudioUnitScope_Output:
        mElements.push_back(std::make_unique<AUOutputElement>(inAudioUnit));
        break;
      default:
        mElements.push_back(std::make_unique<AUElement>(inAudioUnit));
        break;
    }
  }
}
