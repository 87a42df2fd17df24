#pragma once
// Dorn: the resonant-filter sequencer. Eight slots, each a ladder or formant
// filter (or a pass-through) scaled by its own sequence, on the shared
// sequencer plug-in layer.

#include "sequence_record.h"
#include "sequencer_effect.h"

class Dorn : public KV_Sequencer_Effect<_KV_Dorn_Bezier_Sequence> {
 public:
  explicit Dorn(AudioComponentInstance component);
};
