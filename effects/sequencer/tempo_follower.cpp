#include "tempo_follower.h"

#include <algorithm>
#include <cmath>

namespace {

// The Tempo parameter within its declared range; a value that is not a number reads as the lowest tempo.
double clamped_tempo(float value) {
  if (!(value >= kMinTempo)) return kMinTempo;
  return value > kMaxTempo ? kMaxTempo : value;
}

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

void KV_Tempo_Follower::update(KV_Engine_Host& host) {
  sync = host.parameter(kParam_SyncWithHost) > 0.0f;
  parameter = clamped_tempo(host.parameter(kParam_Tempo));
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
      // The host holds its tempo: the Tempo parameter still carries the value
      // written for it (read within 20..400, which a host tempo outside that
      // range is not), unless the user has moved it since.
      if (parameter == clamped_tempo(written)) {
        current = written;
        return;
      }
    }
  }
  current = parameter;
}

float beats_per_sample(float sample_period, double tempo) {
  return static_cast<float>(static_cast<double>(sample_period) * tempo * (1.0 / 60.0));
}
