#include "tempo_follower.h"

#include <algorithm>
#include <cmath>

namespace {

// A tempo that is not a positive finite number is as good as no answer.
std::optional<double> usable(std::optional<double> tempo) {
  if (tempo && std::isfinite(*tempo) && *tempo > 0.0) return tempo;
  return std::nullopt;
}

}  // namespace

void KV_Tempo_Follower::restart() {
  current = kDefaultTempo;
  written = kDefaultTempo;
  parameter = kDefaultTempo;
  sync = false;
}

void KV_Tempo_Follower::update(const KV_Parameter_Snapshot& parameters, KV_Engine_Host& host) {
  sync = parameters[kParam_SyncWithHost] > 0.0f;
  parameter = parameters[kParam_Tempo];
  if (sync) {
    if (const auto host_tempo = usable(host.host_tempo())) {
      const double tempo = std::clamp(*host_tempo, kMinHostTempo, kMaxHostTempo);
      const double difference = tempo - current;
      const double threshold = 0.001f;  // the f32 threshold, widened
      if (difference < -threshold || difference > threshold) {
        current = tempo;
        written = static_cast<float>(tempo);
        host.set_parameter(kParam_Tempo, written);
        host.announce_parameter(kParam_Tempo);
        return;
      }
      // The host holds its tempo. Unless the user has moved the Tempo
      // parameter since, it carries the value written for it, as the snapshot
      // reads it (within 20..400, which a host tempo need not be).
      if (parameter == std::clamp(written, kTempoRow.min_value, kTempoRow.max_value)) return;
    }
  }
  current = parameter;
}

float beats_per_sample(float sample_period, double tempo) {
  return static_cast<float>(static_cast<double>(sample_period) * tempo * (1.0 / 60.0));
}
