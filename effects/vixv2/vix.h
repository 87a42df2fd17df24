#pragma once
// VixV2: the filter-LFO sequencer. Eight slots, each a state-variable filter
// swept by its own tempo-synchronised sine LFO and scaled by its own sequence,
// on the shared sequencer plug-in layer with the 4420-byte sequence record.

#include "sequence_record.h"
#include "sequencer_effect.h"

class Vix : public KV_Sequencer_Effect<_KV_Vix_Bezier_Sequence> {
 public:
  explicit Vix(AudioComponentInstance component);
};
