#pragma once

#include <cstddef>
#include <vector>

namespace kvhost {

// A whole recording in memory, one vector of samples per channel (all the same length).
struct AudioClip {
  double sample_rate = 44100.0;
  std::vector<std::vector<float>> channels;

  std::size_t channel_count() const { return channels.size(); }
  std::size_t frame_count() const { return channels.empty() ? 0 : channels.front().size(); }
};

}  // namespace kvhost
