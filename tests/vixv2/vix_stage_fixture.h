#pragma once
// VixV2's slot stage driven as the engine drives it, by a stand-in for the
// plug-in that holds VixV2's 70 parameters at their shipped defaults.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "vix_slot_stage.h"

class Vix_Host : public KV_Engine_Host {
 public:
  Vix_Host() {
    for (unsigned id = 0; id < kVixParameterCount; ++id) p[id] = kVixParameters[id].default_value;
  }
  float& slot(unsigned k, KV_Vix_Slot_Field field) { return p[kVixSlots.id(k, field)]; }
  // Every slot's field at one value.
  void all_slots(KV_Vix_Slot_Field field, float value) {
    for (unsigned k = 0; k < 8; ++k) slot(k, field) = value;
  }

  float parameter(unsigned id) override { return p[id]; }
  void set_parameter(unsigned id, float value) override { p[id] = value; }
  void announce_parameter(unsigned) override {}
  std::optional<double> host_tempo() override { return reported_tempo; }

  float p[kVixParameterCount] = {};
  std::optional<double> reported_tempo;
};

class VixStage : public ::testing::Test {
 protected:
  // Allocated and reset at `rate`, as the first Initialize leaves it.
  void start(double rate = 44100.0) {
    sample_rate = rate;
    stage.allocate(period());
    stage.reset(period(), false);
  }
  float period() const { return 1.0f / float(sample_rate); }
  // The stage configured from the host's parameters as the engine reads them.
  void configure(double tempo = 120.0) {
    KV_Parameter_Snapshot parameters;
    parameters.take(kVixLayout, host);
    stage.configure(parameters, KV_Slot_Context{tempo, sample_rate, period()});
  }

  // Each slot's output over the input, channel by channel.
  struct Slot_Output {
    std::vector<float> left[8], right[8];
  };
  enum Layout { kMono, kStereo, kSplit };
  Slot_Output render(Layout layout, const std::vector<float>& left, const std::vector<float>& right) {
    Slot_Output out;
    const auto n = uint32_t(left.size());
    KV_Slot_Block block{left.data(), layout == kMono ? nullptr : right.data(), {}, {}, types, n};
    for (unsigned k = 0; k < 8; ++k) {
      out.left[k].assign(n, -1.0f);
      out.right[k].assign(n, -1.0f);
      block.slot_left[k] = out.left[k].data();
      block.slot_right[k] = out.right[k].data();
    }
    if (layout == kMono) stage.render_mono(block);
    if (layout == kStereo) stage.render_stereo(block);
    if (layout == kSplit) stage.render_split_stereo(block);
    return out;
  }
  Slot_Output render_mono(const std::vector<float>& in) { return render(kMono, in, in); }

  Vix_Host host;
  KV_Vix_Slot_Stage stage;
  int32_t types[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  double sample_rate = 44100.0;
};
