// The class-info state (layout in AUBase.h).
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "AUBase.h"

namespace {

// The group scope is left out, so SaveState writes nothing for group elements. The blocks follow
// one another in this order.
const AudioUnitScope kStateScopes[] = {kAudioUnitScope_Global, kAudioUnitScope_Input, kAudioUnitScope_Output};

// Writes the most significant byte first whatever the machine's byte order: the float 1.0 has the
// bits 0x3F800000 and is stored as 3F 80 00 00.
void appendWord(std::vector<UInt8>& ioBytes, UInt32 inWord) {
  for (int shift = 24; shift >= 0; shift -= 8) ioBytes.push_back(UInt8(inWord >> shift));
}

// The inverse of appendWord. It reads four bytes unchecked, so RestoreState tests the remaining
// length first. Each byte is widened to UInt32 before the shift, because a promoted int shifted by
// 24 could reach the sign bit.
UInt32 wordAt(const UInt8* inBytes) {
  return (UInt32(inBytes[0]) << 24) | (UInt32(inBytes[1]) << 16) | (UInt32(inBytes[2]) << 8) | UInt32(inBytes[3]);
}

// The dictionary retains the number through its value callbacks, so the reference from
// CFNumberCreate is released here.
void setNumber(CFMutableDictionaryRef ioDictionary, CFStringRef inKey, SInt32 inValue) {
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &inValue);
  CFDictionarySetValue(ioDictionary, inKey, number);
  CFRelease(number);
}

// Accepts a code stored as signed or unsigned. 0x80000001 saved through SInt32 reads back as
// -2147483647; the cast to UInt32 restores the code and the shift by 31 gives -1. A number such as
// 0x100000001 has the low word 1 but fails both shift tests, so it does not match 1.
bool numberEquals(CFDictionaryRef inDictionary, CFStringRef inKey, OSType inExpected) {
  const void* value = CFDictionaryGetValue(inDictionary, inKey);
  SInt64 number = 0;
  return value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number) &&
         UInt32(number) == inExpected && (number >> 32 == 0 || number >> 31 == -1);
}

// A checked value waiting to be applied; the element still belongs to its scope.
struct ParameterValue {
  AUElement* element;
  AudioUnitParameterID id;
  AudioUnitParameterValue value;
};

}  // namespace

OSStatus AUBase::SaveState(CFPropertyListRef* outData) {
  if (outData == nullptr) return kAudio_ParamError;
  const AudioComponentDescription description = GetComponentDescription();
  CFMutableDictionaryRef state =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  setNumber(state, CFSTR("type"), SInt32(description.componentType));
  setNumber(state, CFSTR("subtype"), SInt32(description.componentSubType));
  setNumber(state, CFSTR("manufacturer"), SInt32(description.componentManufacturer));
  setNumber(state, CFSTR("version"), Version());

  CFStringRef name = nullptr;
  // Both outcomes leave one reference owned here, so the single CFRelease below fits either.
  if (AudioComponentCopyName(AudioComponentInstanceGetComponent(GetComponentInstance()), &name) != noErr)
    name = static_cast<CFStringRef>(CFRetain(CFSTR("")));
  CFDictionarySetValue(state, CFSTR("name"), name);
  CFRelease(name);

  std::vector<UInt8> bytes;
  for (AudioUnitScope scopeID : kStateScopes) {
    AUScope& scope = *GetScopeIfValid(scopeID);
    for (AudioUnitElement index = 0; index < scope.GetNumberOfElements(); ++index) {
      const AUElement& element = *scope.GetElement(index);
      const UInt32 count = element.GetNumberOfParameters();
      if (count == 0) continue;
      appendWord(bytes, scopeID);
      appendWord(bytes, index);
      // A block takes 12 + 8 * count bytes, so an element with 2 parameters takes 28.
      appendWord(bytes, count);
      for (AudioUnitParameterID id = 0; id < count; ++id) {
        appendWord(bytes, id);
        appendWord(bytes, std::bit_cast<UInt32>(element.GetParameter(id)));
      }
    }
  }
  CFDataRef data = CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
  CFDictionarySetValue(state, CFSTR("data"), data);
  CFRelease(data);

  *outData = state;
  return noErr;
}

OSStatus AUBase::RestoreState(CFPropertyListRef inData) {
  if (inData == nullptr || CFGetTypeID(inData) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
  auto state = static_cast<CFDictionaryRef>(inData);
  const AudioComponentDescription description = GetComponentDescription();
  // Version and name are not compared, so a state saved by another version of the same component
  // is accepted.
  if (!numberEquals(state, CFSTR("type"), description.componentType) ||
      !numberEquals(state, CFSTR("subtype"), description.componentSubType) ||
      !numberEquals(state, CFSTR("manufacturer"), description.componentManufacturer))
    return kAudioUnitErr_InvalidPropertyValue;

  const void* dataValue = CFDictionaryGetValue(state, CFSTR("data"));
  if (dataValue == nullptr || CFGetTypeID(dataValue) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
  auto data = static_cast<CFDataRef>(dataValue);
  const UInt8* bytes = CFDataGetBytePtr(data);
  const size_t length = size_t(CFDataGetLength(data));

  // Every block is checked before any value is applied: malformed data
  // changes nothing. Values of unknown elements or IDs are skipped.
  std::vector<ParameterValue> values;
  size_t offset = 0;
  while (offset < length) {
    // offset is below length here, so the subtraction cannot wrap. Empty data skips the loop and
    // succeeds without changing a value.
    if (length - offset < 12) return kAudioUnitErr_InvalidPropertyValue;
    const AudioUnitScope scope = wordAt(bytes + offset);
    const AudioUnitElement index = wordAt(bytes + offset + 4);
    const UInt32 count = wordAt(bytes + offset + 8);
    offset += 12;
    // Dividing the remaining length avoids count * 8, which wraps in 32 bits: a count of
    // 0x20000000 would give 0 and pass.
    if (count > (length - offset) / 8) return kAudioUnitErr_InvalidPropertyValue;
    // A null element is no error, but its pairs are still walked to reach the next block.
    AUElement* element = GetElement(scope, index);
    for (UInt32 i = 0; i < count; ++i, offset += 8) {
      const AudioUnitParameterID id = wordAt(bytes + offset);
      const auto value = std::bit_cast<AudioUnitParameterValue>(wordAt(bytes + offset + 4));
      // Tested before the ID is looked up, so a NaN or infinity refuses the whole state even when
      // it belongs to an unknown parameter.
      if (!std::isfinite(value)) return kAudioUnitErr_InvalidPropertyValue;
      if (element != nullptr && element->HasParameterID(id)) values.push_back({element, id, value});
    }
  }
  // Values go straight to the elements in the order of the data, not through the unit's virtual
  // SetParameter.
  for (const ParameterValue& item : values) item.element->SetParameter(item.id, item.value);
  return noErr;
}
