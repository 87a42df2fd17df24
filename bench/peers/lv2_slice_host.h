#pragma once
// LV2 plug-ins run the way a host runs them, on liblilv: `copies` stereo
// copies of one plug-in, each one stereo instance or, for a mono plug-in, one
// instance per channel, every copy on the whole input. Control and CV inputs
// hold constant values (a given one, else the port's default), outputs land in
// buffers of the instance's own; the audio inputs read the signal in place.

#include <lilv/lilv.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio_clip.h"
#include "slice_loop.h"
#include "urid_table.h"

namespace kvpeers {

class Lv2SliceHost : public SliceProcessor {
 public:
  // values: control or CV input port symbol to value. Throws a HostError for a
  // plug-in that is not installed, cannot be instantiated, has neither one nor
  // two audio inputs, or for an unknown port symbol.
  Lv2SliceHost(const std::string& uri, const kvhost::AudioClip& signal, unsigned slice,
               const std::map<std::string, float>& values, unsigned copies);
  ~Lv2SliceHost() override;
  Lv2SliceHost(const Lv2SliceHost&) = delete;
  Lv2SliceHost& operator=(const Lv2SliceHost&) = delete;

  void process(std::size_t offset, unsigned frames) override;
  double last_output_rms() const override;

 private:
  enum class PortKind { audio_in, audio_out, control, cv, atom_in, atom_out, other };

  // One plug-in instance and the buffers its ports are connected to, by port index.
  struct Instance {
    LilvInstance* lilv = nullptr;
    unsigned first_channel = 0;  // the signal channel of its first audio input
    std::vector<float> controls;
    std::vector<std::vector<float>> buffers;        // audio outputs and CV ports
    std::vector<std::vector<std::uint64_t>> atoms;  // atom sequences, 8-byte aligned
  };

  const LilvPlugin* find_plugin(const std::string& uri);
  void plan_ports(const std::map<std::string, float>& values);
  void set_up_features(unsigned slice);
  void add_instance(unsigned first_channel, unsigned slice);

  LilvWorld* world_;
  const LilvPlugin* plugin_ = nullptr;
  const kvhost::AudioClip& signal_;
  UridTable urids_;
  std::vector<PortKind> kinds_;
  std::vector<float> port_values_;  // the value of each control and CV input
  std::vector<std::uint32_t> audio_inputs_;
  std::vector<std::uint32_t> audio_outputs_;
  std::int32_t min_block_ = 1, max_block_ = 0;
  float sample_rate_ = 0.0f;
  LV2_URID chunk_ = 0;  // the type of an empty output sequence
  std::vector<LV2_Options_Option> options_;
  LV2_Feature options_feature_{};
  LV2_Feature bounded_block_feature_{};
  std::vector<const LV2_Feature*> features_;
  std::vector<Instance> instances_;
  unsigned last_frames_ = 0;
};

}  // namespace kvpeers
