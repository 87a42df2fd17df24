/*
 * Runs the common part of an audio unit and leaves the signal processing to Initialize(), Render()
 * and Cleanup(). DoInitialize allocates the element buffers and then opens the unit for DoRender,
 * which checks the host's buffer list, attaches it to the output element and calls Render().
 * Parameters are reached through a scope and then an element, and the short forms go straight to
 * the global element. Property listeners have a list and a mutex of their own.
 */
#include "AUBase.h"

#include <algorithm>

#include "DenormalGuard.h"

AUBase::AUBase(AudioComponentInstance inInstance, UInt32 inNumInputElements, UInt32 inNumOutputElements,
               UInt32 inNumGroupElements)
    : ComponentBase(inInstance) {
  // This runs before the derived constructor, so virtual calls made on *this from here do not
  // reach a derived class's overrides. The global scope gets exactly one element.
  mGlobalScope.Initialize(*this, kAudioUnitScope_Global, 1);
  mInputScope.Initialize(*this, kAudioUnitScope_Input, inNumInputElements);
  mOutputScope.Initialize(*this, kAudioUnitScope_Output, inNumOutputElements);
  mGroupScope.Initialize(*this, kAudioUnitScope_Group, inNumGroupElements);
}

// Does not call Cleanup(), since the derived part is already destroyed at this point; an
// initialised unit needs DoCleanup first.
AUBase::~AUBase() = default;

// --- Lifecycle -------------------------------------------------------------

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

OSStatus AUBase::DoInitialize() {
  if (IsInitialized()) return noErr;
  // Buffers come before Initialize(), so that it can already rely on them. If it fails, the flag
  // stays false and a later attempt allocates again.
  for (UInt32 i = 0; i < mInputScope.GetNumberOfElements(); ++i) GetInput(i)->AllocateBuffer(mMaxFramesPerSlice);
  for (UInt32 i = 0; i < mOutputScope.GetNumberOfElements(); ++i) GetOutput(i)->AllocateBuffer(mMaxFramesPerSlice);
  const OSStatus status = Initialize();
  if (status != noErr) return status;
  // Set last and with release order: a thread that reads true with acquire order also sees the
  // buffers and whatever Initialize() prepared.
  mInitialized.store(true, std::memory_order_release);
  return noErr;
}

void AUBase::DoCleanup() {
  if (!IsInitialized()) return;
  Cleanup();
  mInitialized.store(false, std::memory_order_release);
}

// --- Render ----------------------------------------------------------------

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                          UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList& ioData) {
  if (!IsInitialized()) return kAudioUnitErr_Uninitialized;
  // With a maximum of 512, a slice of 512 frames passes and one of 513 is refused, because the
  // element buffers were allocated for the maximum.
  if (inNumberFrames > mMaxFramesPerSlice) return kAudioUnitErr_TooManyFramesToProcess;
  AUOutputElement* output = GetOutput(inBusNumber);
  if (output == nullptr) return kAudioUnitErr_InvalidElement;

  AUBufferList& own = output->GetIOBuffer();
  if (ioData.mNumberBuffers != own.GetNumberBuffers()) return kAudio_ParamError;
  // Size of one buffer, not of the whole list: 512 frames at 4 bytes per frame give 2048.
  const UInt32 bytes = output->GetStreamFormat().FramesToBytes(inNumberFrames);
  for (UInt32 i = 0; i < ioData.mNumberBuffers; ++i) {
    AudioBuffer& buffer = ioData.mBuffers[i];
    if (buffer.mData == nullptr) {
      // The memory still belongs to the output element, so the caller may read it but must not
      // free it.
      buffer.mData = own.GetOwnBuffer(i);
    } else if (buffer.mDataByteSize < bytes) {
      return kAudio_ParamError;
    }
    // Also shrinks a larger buffer: 4096 bytes supplied for a 2048-byte slice are reported as
    // 2048, the part in use.
    buffer.mDataByteSize = bytes;
  }

  // A named object, so that it lives until the function returns and covers Render(); an unnamed
  // temporary would be gone at the end of this line.
  const DenormalGuard denormals;
  // Must precede Render(), whose arguments carry no buffers; it finds them through the output
  // element.
  own.SetBufferList(ioData);
  return Guard([&] { return Render(ioActionFlags, inTimeStamp, inNumberFrames); });
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32) {
  return kAudio_UnimplementedError;
}

// --- Property listeners ----------------------------------------------------

void AUBase::PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement) {
  std::vector<PropertyListener> listeners;
  {
    // Matching listeners are copied under the lock and called after it is released, so a callback
    // can add or remove listeners without deadlock. Such changes take effect from the next
    // notification, as this round works on the copy.
    const CAMutex::Locker lock(mPropertyListenerMutex);
    for (const PropertyListener& listener : mPropertyListeners)
      if (listener.mPropertyID == inID) listeners.push_back(listener);
  }
  for (const PropertyListener& listener : listeners)
    listener.mProc(listener.mUserData, GetComponentInstance(), inID, inScope, inElement);
}

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                     void* inProcUserData) {
  if (inProc == nullptr) return kAudio_ParamError;
  const CAMutex::Locker lock(mPropertyListenerMutex);
  // Duplicates are kept: adding the same triple twice means two calls per change, and one removal
  // erases both.
  mPropertyListeners.push_back({inID, inProc, inProcUserData});
  return noErr;
}

OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                        void* inProcUserData) {
  const CAMutex::Locker lock(mPropertyListenerMutex);
  std::erase_if(mPropertyListeners, [&](const PropertyListener& listener) {
    return listener.mPropertyID == inID && listener.mProc == inProc && listener.mUserData == inProcUserData;
  });
  return noErr;
}

// --- Parameters ------------------------------------------------------------

OSStatus AUBase::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              AudioUnitParameterValue& outValue) {
  // Scope, element and ID are checked in this order, so the first wrong part of the address
  // decides the error. outValue is written only on success.
  AUScope* scope = GetScopeIfValid(inScope);
  if (scope == nullptr) return kAudioUnitErr_InvalidScope;
  AUElement* element = scope->GetElement(inElement);
  if (element == nullptr) return kAudioUnitErr_InvalidElement;
  if (!element->HasParameterID(inID)) return kAudioUnitErr_InvalidParameter;
  outValue = element->GetParameter(inID);
  return noErr;
}

OSStatus AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              AudioUnitParameterValue inValue, UInt32) {
  AUScope* scope = GetScopeIfValid(inScope);
  if (scope == nullptr) return kAudioUnitErr_InvalidScope;
  AUElement* element = scope->GetElement(inElement);
  if (element == nullptr) return kAudioUnitErr_InvalidElement;
  // The ID is not checked here, unlike in GetParameter; the element's own status is the result.
  return element->SetParameter(inID, inValue);
}

// Short form for the global element. It has no status to return, so the caller must pass an ID
// that the element has.
AudioUnitParameterValue AUBase::GetParameter(AudioUnitParameterID inID) const { return Globals()->GetParameter(inID); }

OSStatus AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitParameterValue inValue) {
  return Globals()->SetParameter(inID, inValue);
}

// The base class describes no parameters; a unit that has some must override this.
OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
  return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
  return kAudioUnitErr_InvalidProperty;
}

// Zero means that no channel configurations are listed. The pointer is left unwritten, so look at
// the count before using it.
UInt32 AUBase::SupportedNumChannels(const AUChannelInfo**) { return 0; }

// --- Elements --------------------------------------------------------------

AUScope* AUBase::GetScopeIfValid(AudioUnitScope inScope) {
  switch (inScope) {
    case kAudioUnitScope_Global:
      return &mGlobalScope;
    case kAudioUnitScope_Input:
      return &mInputScope;
    case kAudioUnitScope_Output:
      return &mOutputScope;
    case kAudioUnitScope_Group:
      return &mGroupScope;
    default:
      return nullptr;
  }
}

AUElement* AUBase::GetElement(AudioUnitScope inScope, AudioUnitElement inElement) {
  AUScope* scope = GetScopeIfValid(inScope);
  return scope != nullptr ? scope->GetElement(inElement) : nullptr;
}

AUIOElement* AUBase::GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement) {
  AUScope* scope = GetScopeIfValid(inScope);
  return scope != nullptr ? scope->GetIOElement(inElement) : nullptr;
}

// --- Host callbacks --------------------------------------------------------

OSStatus AUBase::CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo) {
  const HostCallbackInfo& callbacks = mHostCallbacks.Current();
  // Without a host function the outputs stay untouched, so callers must check the status before
  // reading them.
  if (callbacks.beatAndTempoProc == nullptr) return kAudioUnitErr_CannotDoInCurrentContext;
  return callbacks.beatAndTempoProc(callbacks.hostUserData, outCurrentBeat, outCurrentTempo);
}
