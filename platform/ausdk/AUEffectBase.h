// The base of effects: one input and one output bus of equal format,
// rendered by pulling the input and processing the buffer lists.
#pragma once

#include "AUBase.h"

class AUEffectBase : public AUBase {
 public:
  explicit AUEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace = true);

  // Refuses (kAudioUnitErr_FormatNotSupported) input and output formats that
  // differ, or a channel count that SupportedNumChannels does not offer.
  OSStatus Initialize() override;

  bool ProcessesInPlace() const { return mProcessesInPlace; }

  // Pulls the input (through the input's render callback, or the host's
  // buffers as they are when there is none) and calls ProcessBufferLists,
  // in place when processing in place.
  OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                  UInt32 inNumberFrames) override;

  // Processes inNumberFrames (at most the maximum frames per slice) of
  // inBuffer into outBuffer; the two are the same list when processing in
  // place. Called on the render thread.
  virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                                      AudioBufferList& outBuffer, UInt32 inFramesToProcess) = 0;

 private:
  bool mProcessesInPlace;
};
