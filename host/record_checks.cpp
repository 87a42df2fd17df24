/*
 * Finds the writable sequence properties of an effect, writes a random record to each, and
 * compares what an effect holds later with what was read back then. The property list comes first
 * and is handed to both other functions, which walk it in the same order, so a held record belongs
 * to the property at its index.
 */
#include "record_checks.h"

#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

#include <algorithm>
#include <cstring>

namespace kvhost {
namespace {

// The level range an editor draws records in.
constexpr float kLowestDrawnLevel = -0.5f;
constexpr float kHighestDrawnLevel = 3.0f;

template <class Record>
std::vector<unsigned char> random_record(std::mt19937& generator) {
  std::uniform_int_distribution<std::size_t> count(1, kMaxSegments);
  std::uniform_real_distribution<float> duration(1.0f / 64.0f, 4.0f), level(kLowestDrawnLevel, kHighestDrawnLevel);
  const std::size_t segments = count(generator);
  // A run of n segments has n + 1 end points: 3 segments take 3 durations and 4 levels.
  std::vector<float> durations(segments), levels(segments + 1);
  for (auto& d : durations) d = duration(generator);
  for (auto& l : levels) l = level(generator);
  Record record;
  init_sequence_header(record);
  build_linear_sequence(record, durations.data(), levels.data(), segments);
  std::vector<unsigned char> bytes(sizeof(record));
  std::memcpy(bytes.data(), &record, sizeof(record));
  return bytes;
}

std::vector<unsigned char> read_property(AudioUnit unit, const RecordProperty& property) {
  std::vector<unsigned char> bytes(property.size);
  UInt32 size = property.size;
  if (AudioUnitGetProperty(unit, property.id, kAudioUnitScope_Global, 0, bytes.data(), &size) != noErr) bytes.clear();
  return bytes;
}

}  // namespace

std::vector<RecordProperty> record_properties(const HostedEffect& effect) {
  std::vector<RecordProperty> properties;
  for (AudioUnitPropertyID id = kSequenceProperty_1; id <= kSequenceProperty_8; ++id) {
    UInt32 size = 0;
    Boolean writable = false;
    // The size is the only sign of the layout, and write_random_records later picks the record
    // type by it, so a property of another size must not get into the list.
    if (AudioUnitGetPropertyInfo(effect.unit(), id, kAudioUnitScope_Global, 0, &size, &writable) == noErr &&
        writable && (size == sizeof(_KV_Dorn_Bezier_Sequence) || size == sizeof(_KV_Vix_Bezier_Sequence)))
      properties.push_back({id, size});
  }
  return properties;
}

std::optional<std::string> write_random_records(HostedEffect& effect, const std::vector<RecordProperty>& properties,
                                                std::mt19937& generator, HeldRecords& held) {
  // Starts empty and grows by one per accepted write, so after a refusal it is shorter than
  // properties and must not go to compare_records, which indexes it by property.
  held.clear();
  for (const RecordProperty& property : properties) {
    auto record = property.size == sizeof(_KV_Dorn_Bezier_Sequence) ? random_record<_KV_Dorn_Bezier_Sequence>(generator)
                                                                    : random_record<_KV_Vix_Bezier_Sequence>(generator);
    const OSStatus status =
        AudioUnitSetProperty(effect.unit(), property.id, kAudioUnitScope_Global, 0, record.data(), property.size);
    if (status != noErr) return "record " + std::to_string(property.id) + " was refused (" + status_text(status) + ")";
    // Keeps the effect's own copy, not the bytes sent, so a later comparison shows only what the
    // round trip altered.
    held.push_back(read_property(effect.unit(), property));
  }
  return std::nullopt;
}

std::optional<std::string> compare_records(const HostedEffect& effect, const std::vector<RecordProperty>& properties,
                                           const HeldRecords& before) {
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const auto now = read_property(effect.unit(), properties[i]);
    if (now.size() != before[i].size() || !std::equal(now.begin() + 4, now.end(), before[i].begin() + 4))
      return "record " + std::to_string(properties[i].id) + " changed in a state round trip";
  }
  return std::nullopt;
}

}  // namespace kvhost
