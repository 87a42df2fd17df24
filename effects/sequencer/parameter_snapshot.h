#pragma once
// The parameters as the engine and the slots read them: one snapshot of every
// parameter per control update. A continuous value is clamped into its
// declared range; an indexed or on/off value is kept as it was written, so
// that a value outside its choices selects whatever the reading of that
// parameter makes of it (a pass-through, the one-stage ladder, the last
// vowel, a slot that adds nothing). The platform refuses values that are not
// finite, so every value here is finite.

#include <algorithm>
#include <array>

#include "engine_host.h"

class KV_Parameter_Snapshot {
 public:
  // Reads each parameter of the layout once.
  void take(const KV_Parameter_Layout& layout, KV_Engine_Host& host) {
    for (unsigned id = 0; id < layout.count(); ++id) {
      const KV_Parameter_Row& row = layout.parameters[id];
      const float value = host.parameter(id);
      values[id] = is_continuous(row) ? std::clamp(value, row.min_value, row.max_value) : value;
    }
  }

  float operator[](unsigned id) const { return values[id]; }

 private:
  std::array<float, kMaxParameterCount> values{};
};
