#pragma once
// What the sequencer engine needs from the plug-in around it: the global
// parameters, the parameter-change announcement and the host's tempo.

#include <optional>

#include "parameter_layout.h"

class KV_Engine_Host {
 public:
  // The value as it was last written; the engine reads it through
  // KV_Parameter_Snapshot.
  virtual float parameter(unsigned id) = 0;
  virtual void set_parameter(unsigned id, float value) = 0;
  // A parameter-value-change event for the parameter, to every listener.
  virtual void announce_parameter(unsigned id) = 0;
  // The host's tempo in BPM; empty when the host gives no callback or the callback fails.
  virtual std::optional<double> host_tempo() = 0;

 protected:
  ~KV_Engine_Host() = default;
};
