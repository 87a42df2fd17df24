// An input bus: its format, buffers and the render callback it pulls from.
#pragma once

#include "AUScopeElement.h"

class AUInputElement : public AUIOElement {
 public:
  using AUIOElement::AUIOElement;

  void SetInputCallback(AURenderCallback inProc, void* inRefCon);
  const AURenderCallbackStruct& GetInputCallback() const { return mCallback; }
  bool IsCallback() const { return mCallback.inputProc != nullptr; }

  // Pulls inNumberFrames through the callback into the element's own
  // buffers; GetBufferList() then holds the input.
  OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                     AudioUnitElement inElement, UInt32 inNumberFrames);
  // Pulls through the callback into ioBuffers (for processing in place). If
  // the callback hands back buffers of its own, their samples are copied
  // into ioBuffers.
  OSStatus PullInputWithBufferList(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                                   AudioUnitElement inElement, UInt32 inNumberFrames, AudioBufferList& ioBuffers);

 private:
  AURenderCallbackStruct mCallback{nullptr, nullptr};
};
