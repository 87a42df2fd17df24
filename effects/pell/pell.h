#pragma once
// Pell: the modulation sequencer. Eight slots, each a vibrato, reverb delay,
// ring modulator, sub-octave, harmonic generator (or a pass-through) scaled by
// its own sequence, on the shared sequencer plug-in layer.

#include "sequence_record.h"
#include "sequencer_effect.h"

class Pell : public KV_Sequencer_Effect<_KV_Pell_Bezier_Sequence> {
 public:
  explicit Pell(AudioComponentInstance component);
};
