#pragma once
// Pell's slots on the sequencer engine without the plug-in base: a stand-in
// host holding Pell's parameters at their defaults, the effect-object stage
// over Pell's slot effects, and a render of a whole signal in host slices.

#include <algorithm>
#include <optional>
#include <vector>

#include "effect_slot_stage.h"
#include "mix_law.h"
#include "pell_layout.h"
#include "pell_slot_effects.h"
#include "sequencer_engine.h"

class Pell_Host : public KV_Engine_Host {
 public:
  Pell_Host() {
    for (unsigned id = 0; id < kPellParameterCount; ++id) values[id] = kPellParameters[id].default_value;
  }
  float parameter(unsigned id) override { return values[id]; }
  void set_parameter(unsigned id, float value) override { values[id] = value; }
  void announce_parameter(unsigned) override {}
  std::optional<double> host_tempo() override { return std::nullopt; }

  void set_slot(unsigned slot, KV_Pell_Slot_Field field, float value) { values[kPellSlots.id(slot, field)] = value; }
  // The parameters as the engine hands them to the slots.
  KV_Parameter_Snapshot snapshot() {
    KV_Parameter_Snapshot s;
    s.take(kPellLayout, *this);
    return s;
  }
  float values[kPellParameterCount];
};

struct Pell_Engine_Rig {
  using Engine = KV_Sequencer_Engine<_KV_Pell_Bezier_Sequence>;

  Pell_Engine_Rig(double sample_rate, uint32_t max_frames = 512)
      : engine(kPellLayout, host, stage, sample_rate, max_frames), rate(sample_rate), slice(max_frames) {}

  // Slot `slot` at Level with mix level 1, the wet sum alone at the output.
  void solo(unsigned slot, KV_Pell_Effect_Type type) {
    host.values[kParam_WetDryMix] = 1.0f;
    host.set_slot(slot, kPellSlot_Type, float(type));
    host.values[kPellSequenceTypeId + slot] = float(kSequence_Level);
  }
  bool initialize(uint32_t channels) { return engine.initialize(rate, slice, channels); }

  std::vector<float> render_mono(std::vector<float> io) {
    for (size_t done = 0; done < io.size(); done += slice) {
      const auto n = uint32_t(std::min<size_t>(slice, io.size() - done));
      engine.render_mono(&io[done], &io[done], n);
    }
    return io;
  }
  void render_stereo(std::vector<float>& left, std::vector<float>& right) {
    for (size_t done = 0; done < left.size(); done += slice) {
      const auto n = uint32_t(std::min<size_t>(slice, left.size() - done));
      engine.render_stereo(&left[done], &right[done], &left[done], &right[done], n);
    }
  }

  Pell_Host host;
  KV_Effect_Slot_Stage stage{std::make_unique<KV_Pell_Slot_Effects>()};
  KV_Pell_Slot_Effects& effects = static_cast<KV_Pell_Slot_Effects&>(stage.effects());
  Engine engine;
  double rate;
  uint32_t slice;
};
