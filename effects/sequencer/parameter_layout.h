#pragma once
// The terms in which each sequencer product declares its parameters once, in
// its layout header (dorn_layout.h, pell_layout.h, vix_layout.h), for the
// effect, its slot stage, its editor, its tools and the host: the rows of the
// parameter table, the value strings of indexed parameters, the master
// parameters every product puts first and the slot parameters after them.

#include <AudioUnit/AudioUnitProperties.h>

#include <cstdint>
#include <span>

// Eight effect slots, slot N driven by sequence N.
constexpr unsigned kSequenceCount = 8;

// The most parameters a product has (Pell's 77).
constexpr unsigned kMaxParameterCount = 77;

struct KV_Parameter_Row {
  uint32_t id;
  uint32_t unit;  // AudioUnitParameterUnit
  float default_value;
  float min_value;
  float max_value;
};

// An indexed or on/off parameter names a choice; every other one is a
// continuous quantity.
constexpr bool is_continuous(const KV_Parameter_Row& row) {
  return row.unit != kAudioUnitParameterUnit_Indexed && row.unit != kAudioUnitParameterUnit_Boolean;
}

struct KV_Value_Strings {
  const char* const* strings;  // by value, from 0
  unsigned count;
};

// The parameters every product of the suite puts first.
enum KV_Master_Parameter : unsigned {
  kParam_OutputLevel = 0,
  kParam_WetDryMix = 1,
  kParam_SyncWithHost = 2,
  kParam_Tempo = 3,
  kParam_StereoSplit = 4,
};

// Tempo, the same in every product: 20 to 400 BPM, 120 by default.
inline constexpr KV_Parameter_Row kTempoRow{kParam_Tempo, kAudioUnitParameterUnit_BPM, 120.0f, 20.0f, 400.0f};

// The eight slots' parameters follow the master ones: `fields` per slot, the
// field f of slot k (0 .. 7) at 5 + fields k + f.
struct KV_Slot_Parameters {
  static constexpr unsigned kFirst = 5;
  unsigned fields;

  constexpr unsigned id(unsigned slot, unsigned field) const { return kFirst + fields * slot + field; }
  constexpr bool contains(unsigned id) const { return id >= kFirst && id < kFirst + fields * kSequenceCount; }
  constexpr unsigned slot_of(unsigned id) const { return (id - kFirst) / fields; }
  constexpr unsigned field_of(unsigned id) const { return (id - kFirst) % fields; }
};

// A product's parameters: the table in ID order (IDs 0 .. size - 1) with its
// names, its slots' parameters, the strings of its indexed parameters (each
// slot's field 0, its type, and the eight Sequence N Type), and where the
// eight Sequence N Type and the eight Sequence N Mix Level parameters start.
struct KV_Parameter_Layout {
  std::span<const KV_Parameter_Row> parameters;
  const char* const* names;
  KV_Slot_Parameters slots;
  std::span<const char* const> slot_type_strings;
  std::span<const char* const> sequence_type_strings;
  unsigned sequence_type_id;       // Sequence N Type at + N - 1
  unsigned sequence_mix_level_id;  // Sequence N Mix Level at + N - 1

  constexpr unsigned count() const { return static_cast<unsigned>(parameters.size()); }

  // The value strings of a parameter: none (count 0) for all but the indexed ones.
  constexpr KV_Value_Strings value_strings(unsigned id) const {
    if (slots.contains(id) && slots.field_of(id) == 0) return strings_of(slot_type_strings);
    if (id >= sequence_type_id && id < sequence_mix_level_id) return strings_of(sequence_type_strings);
    return {nullptr, 0};
  }

 private:
  static constexpr KV_Value_Strings strings_of(std::span<const char* const> strings) {
    return {strings.data(), static_cast<unsigned>(strings.size())};
  }
};

// True when the table's rows are in ID order and the parameters follow the
// suite's order: the master ones, the slots', then the eight sequence types
// and the eight mix levels, which end the table; and no more of them than
// kMaxParameterCount.
constexpr bool is_laid_out(const KV_Parameter_Layout& layout) {
  if (layout.count() > kMaxParameterCount) return false;
  for (unsigned id = 0; id < layout.count(); ++id)
    if (layout.parameters[id].id != id) return false;
  return layout.slots.id(kSequenceCount, 0) <= layout.sequence_type_id &&
         layout.sequence_mix_level_id == layout.sequence_type_id + kSequenceCount &&
         layout.count() == layout.sequence_mix_level_id + kSequenceCount;
}
