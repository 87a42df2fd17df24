#pragma once
// The sequencer engine that Dorn, Pell and VixV2 share: eight slots, each
// scaled by its own tempo-synchronised sequence, mixed, blended with the dry
// input and scaled by the output level. It knows nothing of the plug-in base:
// the product hands it the parameters and the host's tempo (KV_Engine_Host)
// and its slots (KV_Slot_Stage).

#include <atomic>
#include <cstdint>
#include <memory>

#include "block_buffers.h"
#include "control_clock.h"
#include "engine_host.h"
#include "parameter_snapshot.h"
#include "render_gate.h"
#include "sequence_record.h"
#include "sequence_store.h"
#include "slot_stage.h"
#include "tempo_follower.h"

// What the control update caches for the mix.
struct KV_Engine_Controls {
  bool stereo_split = false;
  int32_t sequence_type[kSequenceCount] = {};
  float mix_level[kSequenceCount] = {};
  float output_level = 0.0f;
  float wet_level = 0.0f;
  float dry_level = 0.0f;
};

template <class Record>
class KV_Sequencer_Engine {
 public:
  KV_Sequencer_Engine(const KV_Parameter_Layout& layout, KV_Engine_Host& host, KV_Slot_Stage& stage, double sample_rate,
                      uint32_t max_frames);
  ~KV_Sequencer_Engine();
  KV_Sequencer_Engine(const KV_Sequencer_Engine&) = delete;
  KV_Sequencer_Engine& operator=(const KV_Sequencer_Engine&) = delete;

  // Host threads. The first initialize builds buffers, default sequences and
  // the slots; every one takes the sample rate anew and ends with reset.
  // False when memory ran out: what existed before is kept and stays usable.
  bool initialize(double sample_rate, uint32_t max_frames, uint32_t output_channels);
  // Rebuilds the buffers when the maximum frames changed, resets the slots at
  // the sample period and makes resident what the slots in use will write,
  // makes the control update due and announces every parameter. False when
  // memory ran out, as for initialize.
  bool reset(double sample_rate, uint32_t max_frames, uint32_t output_channels);
  // Any thread but the render thread, safe while it renders: makes resident
  // what the slots the parameters now put in use will write.
  void make_slots_resident();

  // Render thread; the output may be the input. Silence before the first
  // initialize and while another thread rebuilds the engine.
  void render_mono(const float* in, float* out, uint32_t frames);
  void render_stereo(const float* in_left, const float* in_right, float* out_left, float* out_right, uint32_t frames);

  KV_Sequence_Store<Record>& sequences() { return store; }

  // Observers for the product and for tests; read them on the render thread
  // or while no render runs.
  uint32_t output_channels() const { return channels.load(std::memory_order_relaxed); }
  bool is_allocated() const { return allocated; }
  double beat_position() const { return beat; }
  float beats_per_sample() const { return beat_step; }
  float sample_period() const { return period; }
  uint32_t max_frames() const { return frames_max; }
  uint32_t control_period() const { return clock.period(); }
  const KV_Tempo_Follower& tempo() const { return follower; }
  const KV_Engine_Controls& controls() const { return cached; }
  const KV_Block_Buffers* buffers() const { return blocks.get(); }

 private:
  // Takes a usable rate (an unusable one keeps the rate in use), then derives
  // the beat step and the control period from the rate and the maximum frames.
  void take_sample_rate(double sample_rate);
  void update_controls();
  void reset_slots();
  void render_block(const float* in_left, const float* in_right, float* out_left, float* out_right, uint32_t frames,
                    double block_beat);
  void advance_beat(uint32_t frames);

  const KV_Parameter_Layout layout;
  KV_Engine_Host& host;
  KV_Slot_Stage& stage;
  KV_Render_Gate gate;
  KV_Sequence_Store<Record> store;
  KV_Tempo_Follower follower;
  KV_Control_Clock clock;
  KV_Engine_Controls cached;
  std::unique_ptr<KV_Block_Buffers> blocks;
  std::atomic<uint32_t> channels{0};  // read by the render entry before it enters the gate
  bool allocated = false;
  double sample_rate_in_use = 0.0;
  float period = 0.0f;
  float stage_period = 0.0f;  // the period the slots last ran at
  uint32_t frames_max = 0;
  double beat = 0.0;
  float beat_step = 0.0f;
};
