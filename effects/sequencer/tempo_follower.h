#pragma once
// The tempo in use: the Tempo parameter, or the host's tempo while Sync With
// Host is on and the host reports one.

#include "engine_host.h"
#include "parameter_snapshot.h"

constexpr double kDefaultTempo = 120.0;
// A host tempo is followed within these limits: beyond them the beat step
// makes the sequences meaningless.
constexpr double kMinHostTempo = 1.0;
constexpr double kMaxHostTempo = 1000.0;

class KV_Tempo_Follower {
 public:
  // Back to 120 BPM, sync off.
  void restart();

  // Control rate, from the control update's snapshot. A usable host tempo
  // (limited to 1..1000 BPM) that moved by more than 0.001 BPM from the tempo
  // in use becomes the tempo, is written to the Tempo parameter and announced
  // once. While the host holds that tempo and the Tempo parameter still
  // carries what was written for it, the tempo in use stays as it is: a host
  // tempo that a float cannot hold is not replaced by its rounding.
  void update(const KV_Parameter_Snapshot& parameters, KV_Engine_Host& host);

  double current_tempo() const { return current; }
  double tempo_parameter() const { return parameter; }
  bool sync_with_host() const { return sync; }

 private:
  double current = kDefaultTempo;
  double parameter = kDefaultTempo;
  float written = kDefaultTempo;  // the host tempo last written to the Tempo parameter
  bool sync = false;
};

// (f32)(sample_period * tempo / 60), the arithmetic in double.
float beats_per_sample(float sample_period, double tempo);
