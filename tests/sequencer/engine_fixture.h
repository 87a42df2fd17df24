#pragma once
// A plug-in stand-in for the engine tests on Dorn's parameter layout:
// parameters in atomics, the announcements in order, a host tempo to report,
// and slot effects that scale their input by a known gain and count their
// blocks.

#include <algorithm>
#include <atomic>
#include <new>
#include <mutex>
#include <optional>
#include <vector>

#include "dorn_layout.h"
#include "effect_slot_stage.h"
#include "sequencer_engine.h"

class Fake_Host : public KV_Engine_Host {
 public:
  Fake_Host() {
    for (auto& p : parameters) p.store(0.0f);
    parameters[kParam_OutputLevel] = 1.0f;
    parameters[kParam_WetDryMix] = 1.0f;
    parameters[kParam_Tempo] = 120.0f;
    for (unsigned k = 0; k < 8; ++k) parameters[kDornSequenceMixLevelId + k] = 1.0f;
  }
  float parameter(unsigned id) override { return parameters[id].load(); }
  void set_parameter(unsigned id, float value) override { parameters[id].store(value); }
  void announce_parameter(unsigned id) override {
    std::lock_guard lock(mutex);
    announced.push_back(id);
  }
  std::optional<double> host_tempo() override {
    std::lock_guard lock(mutex);
    return reported_tempo;
  }
  // The parameters as the engine hands them to the slots.
  KV_Parameter_Snapshot snapshot() {
    KV_Parameter_Snapshot s;
    s.take(kDornLayout, *this);
    return s;
  }

  std::atomic<float> parameters[kDornParameterCount];
  std::mutex mutex;
  std::vector<unsigned> announced;
  std::optional<double> reported_tempo;
};

class Gain_Effect_Mono : public KV_Pass_Effect_Mono {
 public:
  Gain_Effect_Mono(float sample_period, float g) : KV_Pass_Effect_Mono(sample_period), gain(g) {}
  void process_block(float* io, unsigned n) override {
    ++blocks;
    for (unsigned i = 0; i < n; ++i) io[i] *= gain;
  }
  float gain;
  int blocks = 0;
};

class Gain_Effect_Stereo : public KV_Pass_Effect_Stereo {
 public:
  Gain_Effect_Stereo(float sample_period, float g) : KV_Pass_Effect_Stereo(sample_period), gain(g) {}
  void process_block(float* left, float* right, unsigned n) override {
    ++blocks;
    for (unsigned i = 0; i < n; ++i) {
      left[i] *= gain;
      right[i] *= gain;
    }
  }
  float gain;
  int blocks = 0;
};

// Slot k runs a gain of k + 2, so every slot's share of the mix is told apart.
class Gain_Slot_Effects : public KV_Slot_Effects {
 public:
  void create_effects(float sample_period) override {
    for (unsigned k = 0; k < 8; ++k) {
      mono.push_back(std::make_unique<Gain_Effect_Mono>(sample_period, float(k + 2)));
      stereo.push_back(std::make_unique<Gain_Effect_Stereo>(sample_period, float(k + 2)));
    }
  }
  void reset_effects(float sample_period) override {
    for (auto& e : mono) e->set_sample_period(sample_period);
    for (auto& e : stereo) e->set_sample_period(sample_period);
  }
  void configure_effect_slots(const KV_Parameter_Snapshot&, const KV_Slot_Context&, KV_Slot_Routing& routing) override {
    ++configurations;
    for (unsigned k = 0; k < 8; ++k) {
      routing.mono[k] = mono[k].get();
      routing.stereo[k] = stereo[k].get();
    }
  }
  std::vector<std::unique_ptr<Gain_Effect_Mono>> mono;
  std::vector<std::unique_ptr<Gain_Effect_Stereo>> stereo;
  int configurations = 0;
};

// The effect-object stage over the gain effects, which the test reaches.
struct Gain_Effect_Stage {
  Gain_Effect_Stage() : stage(std::make_unique<Gain_Slot_Effects>()) {}
  int configurations() const { return effects.configurations; }
  KV_Effect_Slot_Stage stage;
  Gain_Slot_Effects& effects = static_cast<Gain_Slot_Effects&>(stage.effects());
};

// A stage of the other kind, with no effect objects: every slot runs, Off or
// not, slot k scaling its input by k + 2. It records what the engine told it.
class Gain_Direct_Stage : public KV_Slot_Stage {
 public:
  struct Reset {
    float period;
    bool rate_changed;
  };
  void allocate(float sample_period) override {
    if (fail_allocation) throw std::bad_alloc();
    allocated_period = sample_period;
  }
  void reset(float sample_period, bool rate_changed) override {
    if (fail_allocation) throw std::bad_alloc();
    resets.push_back({sample_period, rate_changed});
  }
  void configure(const KV_Parameter_Snapshot&, const KV_Slot_Context& c) override {
    ++configured;
    context = c;
  }
  void render_mono(const KV_Slot_Block& b) override {
    for (unsigned k = 0; k < 8; ++k) scale(b.in_left, b.slot_left[k], k, b.frames);
  }
  void render_stereo(const KV_Slot_Block& b) override {
    for (unsigned k = 0; k < 8; ++k) {
      scale(b.in_left, b.slot_left[k], k, b.frames);
      scale(b.in_right, b.slot_right[k], k, b.frames);
    }
  }
  void render_split_stereo(const KV_Slot_Block& b) override {
    for (unsigned k = 0; k < 8; ++k) {
      const bool takes_left = k % 2 == 0;
      scale(takes_left ? b.in_left : b.in_right, takes_left ? b.slot_left[k] : b.slot_right[k], k, b.frames);
      std::fill_n(takes_left ? b.slot_right[k] : b.slot_left[k], b.frames, 0.0f);
    }
  }

  KV_Slot_Stage& stage = *this;
  int configurations() const { return configured; }
  bool fail_allocation = false;
  float allocated_period = 0.0f;
  std::vector<Reset> resets;
  KV_Slot_Context context{};
  int configured = 0;

 private:
  static void scale(const float* in, float* out, unsigned k, uint32_t n) {
    for (uint32_t j = 0; j < n; ++j) out[j] = in[j] * float(k + 2);
  }
};

using Dorn_Engine = KV_Sequencer_Engine<_KV_Dorn_Bezier_Sequence>;
