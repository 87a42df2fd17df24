#include "sequencer_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mix_law.h"
#include "sequence_evaluator.h"
#include "sequence_record.h"

namespace {

constexpr double kFallbackSampleRate = 44100.0;  // until the host reports a usable rate

bool is_usable_rate(double sample_rate) { return std::isfinite(sample_rate) && sample_rate > 0.0; }

// Far above any real signal, and low enough that no slot's state can overflow
// from it: a finite sample near the float maximum overflows inside a slot and
// would stay in its delay line or filter state for good.
constexpr float kSlotInputBound = 1e6f;

// What enters the slots: a sample that is not finite would stay in a slot's
// recurrences for good, so the slots take it as silence, and every other one
// is held within the bound (the dry path keeps the input, as a pass-through
// would). Any sample within the bound enters unchanged.
void copy_for_slots(const float* in, float* out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const float x = in[i];
    // x - x is NaN exactly when x is infinite or NaN
    out[i] = x - x == 0.0f ? std::clamp(x, -kSlotInputBound, kSlotInputBound) : 0.0f;
  }
}

}  // namespace

template <class Record>
KV_Sequencer_Engine<Record>::KV_Sequencer_Engine(const KV_Parameter_Layout& layout_, KV_Engine_Host& host_,
                                                 KV_Slot_Stage& stage_, double sample_rate, uint32_t max_frames)
    : layout(layout_), host(host_), stage(stage_), frames_max(max_frames) {
  sample_rate_in_use = kFallbackSampleRate;
  period = 1.0f / static_cast<float>(kFallbackSampleRate);
  take_sample_rate(sample_rate);
}

template <class Record>
KV_Sequencer_Engine<Record>::~KV_Sequencer_Engine() = default;

template <class Record>
void KV_Sequencer_Engine<Record>::take_sample_rate(double sample_rate) {
  if (is_usable_rate(sample_rate)) {
    sample_rate_in_use = sample_rate;
    period = 1.0f / static_cast<float>(sample_rate);
  }
  // Recomputed even when the rate was refused, because frames_max may have changed and the control
  // period depends on it.
  beat_step = ::beats_per_sample(period, follower.current_tempo());
  clock.set_period(control_period_for(sample_rate_in_use, frames_max));
}

template <class Record>
bool KV_Sequencer_Engine<Record>::initialize(double sample_rate, uint32_t max_frames, uint32_t output_channels) {
  try {
    KV_Render_Gate::Suspension suspend(gate);
    if (!allocated) {
      // Everything that can run out of memory comes first, so that a failure
      // leaves the engine as it was.
      auto fresh = std::make_unique<KV_Block_Buffers>(max_frames);
      // The period is worked out here because take_sample_rate has not run yet; calling it earlier
      // would alter the engine before the last allocation that can fail.
      stage.allocate(is_usable_rate(sample_rate) ? 1.0f / static_cast<float>(sample_rate) : period);
      follower.restart();
      frames_max = max_frames;
      take_sample_rate(sample_rate);
      // Records the period the stage was allocated with, so the reset that follows does not report
      // a change of rate.
      stage_period = period;
      beat = 0.0;
      blocks = std::move(fresh);
      store.write_defaults_where_unset();
      allocated = true;
    } else {
      // A host may change the rate between Initialize calls; Reset then hands
      // the new period to the slots.
      take_sample_rate(sample_rate);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Called outside the try block, after the suspension has ended, because reset takes its own.
  return reset(sample_rate, max_frames, output_channels);
}

template <class Record>
bool KV_Sequencer_Engine<Record>::reset(double sample_rate, uint32_t max_frames, uint32_t output_channels) {
  try {
    KV_Render_Gate::Suspension suspend(gate);
    channels.store(output_channels, std::memory_order_relaxed);
    if (frames_max != max_frames) {
      auto fresh = std::make_unique<KV_Block_Buffers>(max_frames);
      frames_max = max_frames;
      take_sample_rate(sample_rate);
      beat = 0.0;
      blocks = std::move(fresh);
    }
    if (allocated) reset_slots();
    clock.make_due();
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (unsigned id = 0; id < layout.count(); ++id) host.announce_parameter(id);
  return true;
}

template <class Record>
void KV_Sequencer_Engine<Record>::reset_slots() {
  stage.reset(period, period != stage_period);
  stage_period = period;
  make_slots_resident();
}

// A snapshot of the calling thread's own, apart from the render thread's control update.
template <class Record>
void KV_Sequencer_Engine<Record>::make_slots_resident() {
  KV_Parameter_Snapshot parameters;
  parameters.take(layout, host);
  stage.make_resident(parameters, output_channels());
}

template <class Record>
void KV_Sequencer_Engine<Record>::update_controls() {
  if (!clock.tick()) return;
  KV_Parameter_Snapshot snapshot;
  snapshot.take(layout, host);
  cached.stereo_split = snapshot[kParam_StereoSplit] > 0.0f;
  follower.update(snapshot, host);
  beat_step = ::beats_per_sample(period, follower.current_tempo());
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    cached.mix_level[k] = snapshot[layout.sequence_mix_level_id + k];
    cached.sequence_type[k] = static_cast<int32_t>(std::lrintf(snapshot[layout.sequence_type_id + k]));
  }
  cached.output_level = snapshot[kParam_OutputLevel];
  cached.wet_level = snapshot[kParam_WetDryMix];
  cached.dry_level = 1.0f - cached.wet_level;
  stage.configure(snapshot, KV_Slot_Context{follower.current_tempo(), sample_rate_in_use, period});
}

template <class Record>
void KV_Sequencer_Engine<Record>::render_mono(const float* in, float* out, uint32_t frames) {
  // Null right-hand pointers select mono all the way through render_block.
  render_stereo(in, nullptr, out, nullptr, frames);
}

template <class Record>
void KV_Sequencer_Engine<Record>::render_stereo(const float* in_left, const float* in_right, float* out_left,
                                                float* out_right, uint32_t frames) {
  const bool gate_was_open = gate.enter();
  if (gate_was_open && allocated) {
    update_controls();
    // A slice longer than the buffers (the host raised its maximum without a
    // Reset) is rendered in pieces the buffers hold.
    const uint32_t piece = std::max<uint32_t>(blocks->max_frames(), 1);
    // With 512-frame buffers, 1000 frames become pieces of 512 and 488, the second starting 512
    // beat steps later. The minimum piece of 1 keeps this loop moving.
    for (uint32_t done = 0; done < frames;) {
      const uint32_t n = std::min(frames - done, piece);
      render_block(in_left + done, in_right ? in_right + done : nullptr, out_left + done,
                   out_right ? out_right + done : nullptr, n, beat + static_cast<double>(beat_step) * done);
      done += n;
    }
  } else {
    std::fill_n(out_left, frames, 0.0f);
    if (out_right) std::fill_n(out_right, frames, 0.0f);
  }
  // The beat moves once, after all pieces, because their offsets are counted from its old value.
  // It stands still while the gate is closed.
  if (gate_was_open) advance_beat(frames);
  gate.leave();
}

template <class Record>
void KV_Sequencer_Engine<Record>::render_block(const float* in_left, const float* in_right, float* out_left,
                                               float* out_right, uint32_t n, double block_beat) {
  const bool stereo = in_right != nullptr;
  KV_Block_Buffers& b = *blocks;
  float* mix_left = b.mix_left.data();
  float* mix_right = b.mix_right.data();
  std::fill_n(mix_left, n, 0.0f);
  if (stereo) std::fill_n(mix_right, n, 0.0f);

  KV_Slot_Block block{b.input_left.data(), stereo ? b.input_right.data() : nullptr, {}, {}, cached.sequence_type, n};
  copy_for_slots(in_left, b.input_left.data(), n);
  if (stereo) copy_for_slots(in_right, b.input_right.data(), n);
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    block.slot_left[k] = b.slot_left[k].data();
    block.slot_right[k] = b.slot_right[k].data();
  }
  if (!stereo)
    stage.render_mono(block);
  else if (cached.stereo_split)
    stage.render_split_stereo(block);
  else
    stage.render_stereo(block);

  for (unsigned k = 0; k < kSequenceCount; ++k)
    if (cached.sequence_type[k] == kSequence_Curve)
      evaluate_sequence(store.acquire(k), block_beat, beat_step, b.envelope[k].data(), n);

  for (unsigned k = 0; k < kSequenceCount; ++k) {
    const int32_t type = cached.sequence_type[k];
    if (type == kSequence_Off) continue;
    mix_slot(type, cached.mix_level[k], b.slot_left[k].data(), b.envelope[k].data(), mix_left, n);
    if (stereo) mix_slot(type, cached.mix_level[k], b.slot_right[k].data(), b.envelope[k].data(), mix_right, n);
  }

  blend_wet_dry(mix_left, in_left, cached.wet_level, cached.dry_level, n);
  apply_output_level(mix_left, cached.output_level, out_left, n);
  if (stereo) {
    blend_wet_dry(mix_right, in_right, cached.wet_level, cached.dry_level, n);
    apply_output_level(mix_right, cached.output_level, out_right, n);
  }
}

template <class Record>
void KV_Sequencer_Engine<Record>::advance_beat(uint32_t frames) {
  beat += static_cast<double>(beat_step) * frames;
  // An infinite or NaN beat would survive every later addition, so counting restarts from zero.
  if (!std::isfinite(beat)) beat = 0.0;
}

template class KV_Sequencer_Engine<_KV_Dorn_Bezier_Sequence>;
template class KV_Sequencer_Engine<_KV_Vix_Bezier_Sequence>;
