#pragma once
// The validator's checks of the suite's sequence records, on the record
// target alone: which properties of an effect carry them, random well-formed
// records written to them, and what a state round trip must keep of them.

#include "hosted_effect.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kvhost {

// A writable sequence property (kSequenceProperty_1 .. 8) at the size of one
// of the two record layouts.
struct RecordProperty {
  AudioUnitPropertyID id;
  UInt32 size;
};
std::vector<RecordProperty> record_properties(const HostedEffect& effect);

// The records an effect holds, one per property.
using HeldRecords = std::vector<std::vector<unsigned char>>;

// Writes a random well-formed record (1 to 100 straight segments of 1/64 to 4
// beats, at levels an editor draws) to each property and reads back what the
// effect holds; a reason when a write is refused.
std::optional<std::string> write_random_records(HostedEffect& effect, const std::vector<RecordProperty>& properties,
                                                std::mt19937& generator, HeldRecords& held);

// A reason when a record the effect holds differs from the one held before
// but for its first word (the editors' change counter, which a restore sets).
std::optional<std::string> compare_records(const HostedEffect& effect, const std::vector<RecordProperty>& properties,
                                           const HeldRecords& before);

}  // namespace kvhost
