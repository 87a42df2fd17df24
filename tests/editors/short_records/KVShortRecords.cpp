// A test effect whose sequence properties answer with the 4420-byte record
// (the shorter layout): a well-formed curve with change counter 5 and beat
// division 4, which an editor of the 6020-byte record must not take.
#include "AUEffectBase.h"

#include <cstring>

#include "sequence_properties.h"
#include "sequence_record.h"

namespace {

class KVShortRecords : public AUEffectBase {
 public:
  explicit KVShortRecords(AudioComponentInstance instance) : AUEffectBase(instance) { CreateElements(); }

  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                           Boolean& writable) override {
    if (scope != kAudioUnitScope_Global || !is_sequence_property(id))
      return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
    size = sizeof(_KV_Vix_Bezier_Sequence);
    writable = false;
    return noErr;
  }

  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override {
    if (scope != kAudioUnitScope_Global || !is_sequence_property(id))
      return AUEffectBase::GetProperty(id, scope, element, data);
    _KV_Vix_Bezier_Sequence record{};
    init_vix_record(record);
    std::memcpy(data, &record, sizeof record);
    return noErr;
  }

  // Passes the input through: the test never renders.
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& in, AudioBufferList& out,
                              UInt32 frames) override {
    for (UInt32 c = 0; c < out.mNumberBuffers && c < in.mNumberBuffers; ++c)
      std::memcpy(out.mBuffers[c].mData, in.mBuffers[c].mData, frames * sizeof(Float32));
    return noErr;
  }

 private:
  // Two one-beat segments rising from 0 to 1 and falling back.
  static void init_vix_record(_KV_Vix_Bezier_Sequence& r) {
    r.needs_update = 5;
    r.number_of_segments = 2;
    for (unsigned i = 0; i < kMaxSegments; ++i) r.segment_C[i] = 1.0f;
    r.segment_D[1] = 1.0f;
    r.segment_G[0] = 1.0f;
    r.segment_G[1] = -1.0f;
    r.segment_H[1] = 1.0f;
    r.segment_beat_division = 4.0f;
    r.segment_file_version = 1;
  }
};

}  // namespace

COMPONENT_ENTRY(KVShortRecords)
