#include "sequencer_engine.h"

#include <algorithm>
#include <cmath>

#include "mix_law.h"
#include "sequence_evaluator.h"
#include "sequence_record.h"

namespace {

constexpr double kFallbackSampleRate = 44100.0;  // until the host reports a usable rate

}  // namespace

template <class Record>
KV_Sequencer_Engine<Record>::KV_Sequencer_Engine(const KV_Engine_Layout& layout_, KV_Engine_Host& host_,
                                                 KV_Slot_Effects& slot_effects_, double sample_rate,
                                                 uint32_t max_frames)
    : layout(layout_), host(host_), slot_effects(slot_effects_), frames_max(max_frames) {
  sample_rate_in_use = kFallbackSampleRate;
  period = 1.0f / static_cast<float>(kFallbackSampleRate);
  take_sample_rate(sample_rate);
}

template <class Record>
KV_Sequencer_Engine<Record>::~KV_Sequencer_Engine() = default;

template <class Record>
void KV_Sequencer_Engine<Record>::take_sample_rate(double sample_rate) {
  if (std::isfinite(sample_rate) && sample_rate > 0.0) {
    sample_rate_in_use = sample_rate;
    period = 1.0f / static_cast<float>(sample_rate);
  }
  beat_step = ::beats_per_sample(period, follower.current_tempo());
  clock.set_period(control_period_for(sample_rate_in_use, frames_max));
}

template <class Record>
void KV_Sequencer_Engine<Record>::initialize(double sample_rate, uint32_t max_frames, uint32_t output_channels) {
  {
    KV_Render_Gate::Suspension suspend(gate);
    if (!allocated) {
      auto fresh = std::make_unique<KV_Block_Buffers>(max_frames);
      follower.restart();
      frames_max = max_frames;
      take_sample_rate(sample_rate);
      beat = 0.0;
      blocks = std::move(fresh);
      store.write_defaults_where_unset();
      pass_stereo = std::make_unique<KV_Pass_Effect_Stereo>(period);
      pass_mono = std::make_unique<KV_Pass_Effect_Mono>(period);
      slots.pass_stereo = pass_stereo.get();
      slots.pass_mono = pass_mono.get();
      for (unsigned k = 0; k < kSequenceCount; ++k) slots.route_to_pass(k);
      slot_effects.create_effects(period);
      allocated = true;
    } else {
      // A host may change the rate between Initialize calls; Reset then hands
      // the new period to every effect.
      take_sample_rate(sample_rate);
    }
  }
  reset(sample_rate, max_frames, output_channels);
}

template <class Record>
void KV_Sequencer_Engine<Record>::reset(double sample_rate, uint32_t max_frames, uint32_t output_channels) {
  {
    KV_Render_Gate::Suspension suspend(gate);
    channels.store(output_channels, std::memory_order_relaxed);
    if (frames_max != max_frames) {
      auto fresh = std::make_unique<KV_Block_Buffers>(max_frames);
      frames_max = max_frames;
      take_sample_rate(sample_rate);
      beat = 0.0;
      blocks = std::move(fresh);
    }
    if (allocated) {
      pass_stereo->set_sample_period(period);
      pass_mono->set_sample_period(period);
      slot_effects.set_sample_period(period);
    }
    clock.make_due();
  }
  for (unsigned id = 0; id < layout.parameter_count; ++id) host.announce_parameter(id);
}

template <class Record>
void KV_Sequencer_Engine<Record>::update_controls() {
  if (!clock.tick()) return;
  cached.stereo_split = host.parameter(kParam_StereoSplit) > 0.0f;
  follower.update(host);
  beat_step = ::beats_per_sample(period, follower.current_tempo());
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    cached.mix_level[k] = host.parameter(layout.sequence_mix_level_id + k);
    cached.sequence_type[k] = static_cast<int32_t>(std::lrintf(host.parameter(layout.sequence_type_id + k)));
  }
  cached.output_level = host.parameter(kParam_OutputLevel);
  cached.wet_level = host.parameter(kParam_WetDryMix);
  cached.dry_level = 1.0f - cached.wet_level;
  slot_effects.configure_effect_slots(host, slots);
}

template <class Record>
void KV_Sequencer_Engine<Record>::render_mono(const float* in, float* out, uint32_t frames) {
  render_stereo(in, nullptr, out, nullptr, frames);
}

template <class Record>
void KV_Sequencer_Engine<Record>::render_stereo(const float* in_left, const float* in_right, float* out_left,
                                                float* out_right, uint32_t frames) {
  const bool entered = gate.enter();
  if (entered && allocated) {
    update_controls();
    // A slice longer than the buffers (the host raised its maximum without a
    // Reset) is rendered in pieces the buffers hold.
    const uint32_t piece = std::max<uint32_t>(blocks->max_frames(), 1);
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
  if (entered) advance_beat(frames);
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

  // A slot whose sequence is Off adds nothing, so its effect is not run.
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    if (cached.sequence_type[k] == kSequence_Off) continue;
    float* left = b.slot_left[k].data();
    float* right = b.slot_right[k].data();
    if (!stereo) {
      std::copy_n(in_left, n, left);
      slots.mono[k]->process_block(left, n);
    } else if (cached.stereo_split) {
      // Odd slots take the left channel, even slots the right one.
      const bool takes_left = k % 2 == 0;
      std::copy_n(takes_left ? in_left : in_right, n, takes_left ? left : right);
      std::fill_n(takes_left ? right : left, n, 0.0f);
      slots.mono[k]->process_block(takes_left ? left : right, n);
    } else {
      std::copy_n(in_left, n, left);
      std::copy_n(in_right, n, right);
      slots.stereo[k]->process_block(left, right, n);
    }
  }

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
  if (!std::isfinite(beat)) beat = 0.0;
}

template class KV_Sequencer_Engine<_KV_Dorn_Bezier_Sequence>;
template class KV_Sequencer_Engine<_KV_Vix_Bezier_Sequence>;
