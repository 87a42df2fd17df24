#pragma once
// The slot stage of the products whose slots are effect objects (Dorn, Pell):
// each slot runs the mono or stereo effect its routing points at, the shared
// pass-through pair being every slot's fallback. The product creates, resets
// and configures its own effects through KV_Slot_Effects.

#include <memory>
#include <mutex>

#include "core/effect.h"
#include "core/pass_effect.h"
#include "slot_stage.h"

// The effect each slot runs, and the pass-through pair every slot falls back to.
struct KV_Slot_Routing {
  KV_Effect_Mono* mono[kSequenceCount] = {};
  KV_Effect_Stereo* stereo[kSequenceCount] = {};
  KV_Pass_Effect_Mono* pass_mono = nullptr;
  KV_Pass_Effect_Stereo* pass_stereo = nullptr;

  void route_to_pass(unsigned slot) {
    mono[slot] = pass_mono;
    stereo[slot] = pass_stereo;
  }
};

// The product's part: the effect objects its slots run, owned by it.
class KV_Slot_Effects {
 public:
  virtual ~KV_Slot_Effects() = default;
  // First Initialize, right after the pass pair: create the product's effects.
  virtual void create_effects(float sample_period) = 0;
  // Every Reset, right after the pass pair: hand every effect the period, which
  // clears its processing state.
  virtual void reset_effects(float sample_period) = 0;
  // Control rate, on the render thread between blocks: point each slot at the
  // effects it runs and push the slot's parameters into them.
  virtual void configure_effect_slots(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context,
                                      KV_Slot_Routing& routing) = 0;
  // As KV_Slot_Stage's, for effects whose memory the system maps on first
  // touch; called only once the effects exist, never during a reset.
  virtual void make_resident(const KV_Parameter_Snapshot&, uint32_t /*output_channels*/) {}
  virtual bool residency_depends_on(unsigned /*id*/) const { return false; }
};

class KV_Effect_Slot_Stage : public KV_Slot_Stage {
 public:
  explicit KV_Effect_Slot_Stage(std::unique_ptr<KV_Slot_Effects> effects);

  void allocate(float sample_period) override;
  void reset(float sample_period, bool rate_changed) override;
  void configure(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context) override;
  void make_resident(const KV_Parameter_Snapshot& parameters, uint32_t output_channels) override;
  bool residency_depends_on(unsigned id) const override { return product->residency_depends_on(id); }
  void render_mono(const KV_Slot_Block& block) override;
  void render_stereo(const KV_Slot_Block& block) override;
  void render_split_stereo(const KV_Slot_Block& block) override;

  const KV_Slot_Routing& routing() const { return slots; }
  KV_Slot_Effects& effects() { return *product; }

 private:
  std::unique_ptr<KV_Slot_Effects> product;
  std::unique_ptr<KV_Pass_Effect_Stereo> pass_stereo;
  std::unique_ptr<KV_Pass_Effect_Mono> pass_mono;
  KV_Slot_Routing slots;
  // Held while the effects are created or reset and while their memory is
  // made resident, which a thread other than the resetting one may ask for.
  std::mutex memory;
  bool allocated = false;
};
