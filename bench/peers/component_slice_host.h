#pragma once
// One of our effects run the way a host runs it: opened through its component
// bundle, stereo, the signal pulled through the render callback one slice at a
// time, every call through the Audio Unit API of the platform layer.

#include <filesystem>
#include <string>
#include <vector>

#include "audio_clip.h"
#include "hosted_effect.h"
#include "slice_loop.h"

namespace kvpeers {

class ComponentSliceHost : public SliceProcessor {
 public:
  // assignments: "NAME_OR_ID=VALUE", as kvhost takes them; curves: the sequences
  // (1 to 8) that get the 100-segment curve.
  ComponentSliceHost(const std::filesystem::path& bundle, const kvhost::AudioClip& signal, unsigned slice,
                     const std::vector<std::string>& assignments, const std::vector<unsigned>& curves);

  void process(std::size_t offset, unsigned frames) override;
  double last_output_rms() const override;

 private:
  void set_curve(unsigned sequence);

  kvhost::HostedEffect effect_;
  const kvhost::AudioClip& signal_;
  std::vector<std::vector<float>> output_;
  unsigned last_frames_ = 0;
};

}  // namespace kvpeers
