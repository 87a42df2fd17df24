#pragma once
// A component whose eight sequences were each set to a record of their own
// before the test, and which records the sequence properties it announces,
// for the tests of saving and restoring state.

#include <AudioToolbox/AudioToolbox.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

// Two linear segments of 0.5 and 1.5 beats from `first_level` through 1 to
// 0.25, with change counter 12 and the given file version.
template <class Record>
Record shaped_sequence(float first_level, uint32_t file_version) {
  Record record;
  init_sequence_header(record);
  const float durations[] = {0.5f, 1.5f};
  const float levels[] = {first_level, 1.0f, 0.25f};
  build_linear_sequence(record, durations, levels, 2);
  record.needs_update = 12;
  record.segment_file_version = file_version;
  return record;
}

// Unit is the product's component fixture; kShaped(level) gives the record
// starting at `level` that the sequences are set to.
template <class Unit, auto kShaped>
class SequenceStateUnit : public Unit {
 protected:
  void SetUp() override {
    Unit::SetUp();
    set_shaped_sequences();
    for (AudioUnitPropertyID id = kSequenceProperty_1; id <= kSequenceProperty_8; ++id)
      ASSERT_EQ(AudioUnitAddPropertyListener(this->unit, id, &SequenceStateUnit::heard, this), noErr);
  }
  // Sequence n starts at level n / 10.
  void set_shaped_sequences() {
    for (unsigned n = 1; n <= 8; ++n) {
      auto record = kShaped(0.1f * float(n));
      ASSERT_EQ(this->set_sequence(n, &record, sizeof record), noErr);
    }
  }
  // Every sequence starts at level 0.9; forgets what was announced so far.
  void replace_all_sequences() {
    for (unsigned n = 1; n <= 8; ++n) {
      auto record = kShaped(0.9f);
      ASSERT_EQ(this->set_sequence(n, &record, sizeof record), noErr);
    }
    announced.clear();
  }
  // The key of sequence n's record in a saved state.
  static CFStringRef key(unsigned n) {
    static CFStringRef keys[9] = {};
    if (!keys[n])
      keys[n] = CFStringCreateWithCString(nullptr, ("kvl8_sequence_property_data_" + std::to_string(n)).c_str(),
                                          kCFStringEncodingUTF8);
    return keys[n];
  }

  static void heard(void* self, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement) {
    static_cast<SequenceStateUnit*>(self)->announced.push_back(id);
  }

  std::vector<AudioUnitPropertyID> announced;
};
