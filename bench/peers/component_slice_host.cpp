/*
 * Drives a component through its host interface, one slice per process call. The constructor
 * configures and initializes the effect, then applies the parameter assignments and finally the
 * curves. Process reads straight from the caller's clip, which is held by reference and must
 * outlive this object, and leaves its result in output_, where last_output_rms finds the latest
 * slice.
 */
#include "component_slice_host.h"

#include <cmath>

#include "curve_sequence.h"
#include "host_error.h"
#include "parameter_assignment.h"
#include "sequence_properties.h"

namespace kvpeers {

ComponentSliceHost::ComponentSliceHost(const std::filesystem::path& bundle, const kvhost::AudioClip& signal,
                                       unsigned slice, const std::vector<std::string>& assignments,
                                       const std::vector<unsigned>& curves)
    : effect_(bundle), signal_(signal), output_(signal.channel_count(), std::vector<float>(slice)) {
  effect_.configure(signal.sample_rate, static_cast<UInt32>(signal.channel_count()), slice);
  effect_.initialize();
  const auto parameters = effect_.parameters();
  for (const auto& text : assignments) {
    const auto assignment = kvhost::resolve_assignment(text, parameters);
    effect_.set_parameter(assignment.id, assignment.value);
  }
  for (unsigned sequence : curves) set_curve(sequence);
}

void ComponentSliceHost::set_curve(unsigned sequence) {
  if (sequence < 1 || sequence > 8) throw kvhost::HostError("--curve takes a sequence from 1 to 8");
  // The sequence properties are taken as consecutive ids, so sequence 3 is kSequenceProperty_1 +
  // 2.
  const AudioUnitPropertyID id = kSequenceProperty_1 + sequence - 1;
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(effect_.unit(), id, kAudioUnitScope_Global, 0, &size, &writable) != noErr)
    throw kvhost::HostError(effect_.name() + " has no sequence property");
  // The size the component reports selects the record layout, and the slot counts from 0. An
  // unknown size yields an empty record, which ends in the same error as a refused one.
  const auto record = hundred_segment_curve(sequence - 1, size);
  if (record.empty() || AudioUnitSetProperty(effect_.unit(), id, kAudioUnitScope_Global, 0, record.data(),
                                             static_cast<UInt32>(record.size())) != noErr)
    throw kvhost::HostError(effect_.name() + " refused the curve of sequence " + std::to_string(sequence));
}

void ComponentSliceHost::process(std::size_t offset, unsigned frames) {
  // Two channels are addressed directly, so the clip must be stereo and offset + frames must stay
  // within it. Frames may not exceed the slice given to the constructor, which sized the output.
  const float* input[] = {signal_.channels[0].data() + offset, signal_.channels[1].data() + offset};
  float* output[] = {output_[0].data(), output_[1].data()};
  effect_.render(input, output, frames);
  last_frames_ = frames;
}

double ComponentSliceHost::last_output_rms() const {
  double sum = 0.0;
  for (const auto& channel : output_)
    for (unsigned i = 0; i < last_frames_; ++i) sum += double(channel[i]) * channel[i];
  // Before the first process call there are no frames, and the early 0 avoids dividing by zero.
  return last_frames_ == 0 ? 0.0 : std::sqrt(sum / (last_frames_ * output_.size()));
}

}  // namespace kvpeers
