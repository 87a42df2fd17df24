// Audio units: their types, error codes, selectors, the method types an
// instance answers and the host calls that reach them.
#pragma once

#include <AudioUnit/AudioComponent.h>

// The same handle type as AudioComponentInstance, so the instance that AudioComponentInstanceNew
// returns goes into the calls below without a cast, and AudioComponentInstanceDispose takes it
// back.
typedef AudioComponentInstance AudioUnit;

// A property value is addressed by ID, scope and element, and a parameter by its own ID with the
// same scope and element. The ID, scope and element types are all plain UInt32, so the compiler
// does not notice swapped arguments.
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;

// Four-character codes with the first character in the highest byte: 'a' 0x61, 'u' 0x75, 'o' 0x6F,
// 'u' 0x75 give 0x61756F75. The value of a multi-character literal is implementation-defined in C
// and C++, while the hexadecimal form is the same under each compiler.
enum {
  kAudioUnitType_Output = 0x61756F75,           // 'auou'
  kAudioUnitType_MusicDevice = 0x61756D75,      // 'aumu'
  kAudioUnitType_MusicEffect = 0x61756D66,      // 'aumf'
  kAudioUnitType_FormatConverter = 0x61756663,  // 'aufc'
  kAudioUnitType_Effect = 0x61756678,           // 'aufx'
  kAudioUnitType_Mixer = 0x61756D78,            // 'aumx'
  kAudioUnitType_Panner = 0x6175706E,           // 'aupn'
  kAudioUnitType_Generator = 0x6175676E         // 'augn'
};

// A bit mask, so test single bits with & rather than comparing the whole word. Render calls pass
// it by pointer, which lets the callee report back through it, for instance that the output is
// silence.
typedef UInt32 AudioUnitRenderActionFlags;
enum {
  kAudioUnitRenderAction_PreRender = (1U << 2),
  kAudioUnitRenderAction_PostRender = (1U << 3),
  kAudioUnitRenderAction_OutputIsSilence = (1U << 4),
  kAudioOfflineUnitRenderAction_Preflight = (1U << 5),
  kAudioOfflineUnitRenderAction_Render = (1U << 6),
  kAudioOfflineUnitRenderAction_Complete = (1U << 7),
  kAudioUnitRenderAction_PostRenderError = (1U << 8),
  kAudioUnitRenderAction_DoNotCheckRenderArgs = (1U << 9)
};

// All of these are negative and noErr is 0, so callers test against noErr. Separately built hosts
// and components share only the numbers, so an existing value must not change.
enum {
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_NoConnection = -10876,
  kAudioUnitErr_FailedInitialization = -10875,
  // AUBase::DoRender returns this when a slice is longer than the unit's maximum; a slice of
  // exactly the maximum is accepted.
  kAudioUnitErr_TooManyFramesToProcess = -10874,
  kAudioUnitErr_InvalidFile = -10871,
  kAudioUnitErr_UnknownFileType = -10870,
  kAudioUnitErr_FileNotSpecified = -10869,
  kAudioUnitErr_FormatNotSupported = -10868,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAudioUnitErr_PropertyNotWritable = -10865,
  kAudioUnitErr_CannotDoInCurrentContext = -10863,
  kAudioUnitErr_InvalidPropertyValue = -10851,
  kAudioUnitErr_PropertyNotInUse = -10850,
  kAudioUnitErr_Initialized = -10849,
  kAudioUnitErr_InvalidOfflineRender = -10848,
  kAudioUnitErr_Unauthorized = -10847,
  kAudioUnitErr_InvalidParameterValue = -66743
};

// inRefCon is the pointer registered together with the function, see AURenderCallbackStruct. The
// samples travel through the buffers that ioData describes, while the return value carries only
// the status.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);

// The listener receives the address of the change but not the new value, which it has to read back
// from inUnit. AUBase::PropertyChanged makes this call without holding its listener mutex, so the
// listener may add or remove listeners.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);

// Selectors of the methods an instance's Lookup answers.
enum {
  // Host and component agree on these by number alone. The sequence has gaps (0x0008, 0x000C and
  // 0x000D are not defined here), so a selector cannot be worked out by counting entries.
  kAudioUnitRange = 0x0000,
  kAudioUnitInitializeSelect = 0x0001,
  kAudioUnitUninitializeSelect = 0x0002,
  kAudioUnitGetPropertyInfoSelect = 0x0003,
  kAudioUnitGetPropertySelect = 0x0004,
  kAudioUnitSetPropertySelect = 0x0005,
  kAudioUnitGetParameterSelect = 0x0006,
  kAudioUnitSetParameterSelect = 0x0007,
  kAudioUnitResetSelect = 0x0009,
  kAudioUnitAddPropertyListenerSelect = 0x000A,
  kAudioUnitRemovePropertyListenerSelect = 0x000B,
  kAudioUnitRenderSelect = 0x000E,
  kAudioUnitAddRenderNotifySelect = 0x000F,
  kAudioUnitRemoveRenderNotifySelect = 0x0010,
  kAudioUnitScheduleParametersSelect = 0x0011,
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012
};

// The exact types of the looked-up methods; self is the plug-in interface
// pointer the component's factory returned.
typedef OSStatus (*AudioUnitInitializeProc)(void* self);
typedef OSStatus (*AudioUnitUninitializeProc)(void* self);
// Size and writability can be queried apart from the value, which lets a caller allocate the right
// buffer before it asks for the data.
typedef OSStatus (*AudioUnitGetPropertyInfoProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                                 AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable);
typedef OSStatus (*AudioUnitGetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
// The size is passed by value here, unlike in the get method, because a set has no size to report
// back.
typedef OSStatus (*AudioUnitSetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
typedef OSStatus (*AudioUnitGetParameterProc)(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// inValue shows why the exact type matters: a Float32 passed through the variadic
// AudioComponentMethod would be promoted to double, and the method would not find the argument it
// expects.
typedef OSStatus (*AudioUnitSetParameterProc)(void* self, AudioUnitParameterID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                              UInt32 inBufferOffsetInFrames);
typedef OSStatus (*AudioUnitResetProc)(void* self, AudioUnitScope inScope, AudioUnitElement inElement);
// A subscription names no scope or element. AUBase compares only the property ID, so a listener
// interested in one element has to filter on the scope and element it is called with.
typedef OSStatus (*AudioUnitAddPropertyListenerProc)(void* self, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// The user data is part of the key, so one function can be registered for several contexts and
// removed for just one of them.
typedef OSStatus (*AudioUnitRemovePropertyListenerWithUserDataProc)(void* self, AudioUnitPropertyID inID,
                                                                    AudioUnitPropertyListenerProc inProc,
                                                                    void* inProcUserData);
typedef OSStatus (*AudioUnitRenderProc)(void* self, AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);

// C linkage keeps the names unmangled, so C callers and separately compiled binaries can link to
// them.
AU_EXTERN_C_BEGIN

AU_API OSStatus AudioUnitInitialize(AudioUnit inUnit);
AU_API OSStatus AudioUnitUninitialize(AudioUnit inUnit);
AU_API OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);

// ioData's buffers are processed in place; a NULL mData is given the unit's
// own buffer for the call.
AU_API OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                                const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                                AudioBufferList* ioData);

// Needed for values of variable length: a kAudioUnitProperty_ParameterList with three parameters
// takes 3 * 4 = 12 bytes, which the caller learns here before it allocates.
AU_API OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable);
// *ioDataSize holds the buffer's size on entry and the value's size on
// return; a buffer smaller than the value is refused with kAudio_ParamError.
// A NULL outData asks for the size only.
AU_API OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
// After a successful set the unit calls the property's listeners.
AU_API OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, const void* inData, UInt32 inDataSize);

AU_API OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                                      AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// inBufferOffsetInFrames places the change inside a slice: at 48000 Hz an offset of 96 frames is 2
// ms after its start. AUBase::SetParameter ignores the offset and passes the value on at once.
AU_API OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                                      AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                      UInt32 inBufferOffsetInFrames);

// AUBase stores inProcUserData as a bare pointer, so what it points to must outlive the
// subscription.
AU_API OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                             AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// Pass the same ID, function and user data as when adding. AUBase returns noErr even when nothing
// matches, so success does not prove that a listener was registered.
AU_API OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                            AudioUnitPropertyListenerProc inProc, void* inProcUserData);

AU_EXTERN_C_END
