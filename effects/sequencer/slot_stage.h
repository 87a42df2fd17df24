#pragma once
// The one interface through which the engine reaches a product's slots. The
// engine zeroes the mix, hands the stage one block of input, and then
// evaluates the sequences and mixes whatever the stage left in each slot's
// buffers; mix, wet/dry and output level stay in the engine.

#include <cstdint>

#include "parameter_snapshot.h"
#include "sequence_store.h"

// What a stage may need at control rate besides the parameters.
struct KV_Slot_Context {
  double tempo;         // BPM in use
  double sample_rate;   // Hz
  float sample_period;  // s, the period every slot runs at
};

// One block: the input, whose non-finite samples the engine has already
// replaced by 0 and whose others it holds within +-1e6, and each slot's
// output buffers, at least `frames` long.
struct KV_Slot_Block {
  const float* in_left;
  const float* in_right;  // null in mono
  float* slot_left[kSequenceCount];
  float* slot_right[kSequenceCount];
  const int32_t* sequence_type;  // the cached types; a stage may skip an Off slot
  uint32_t frames;
};

class KV_Slot_Stage {
 public:
  virtual ~KV_Slot_Stage() = default;

  // Host thread, render gate closed. The first Initialize: build what the
  // slots run at `sample_period`. May throw std::bad_alloc, leaving the stage
  // unallocated.
  virtual void allocate(float sample_period) = 0;
  // Every Reset once allocated: clear the slots' processing state. The rate
  // changed when `sample_period` differs from the one the stage last ran at.
  // May throw std::bad_alloc; the slots then keep what they had.
  virtual void reset(float sample_period, bool rate_changed) = 0;

  // Render thread, between blocks, at control rate: take the slots' parameters
  // from this control update's snapshot.
  virtual void configure(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context) = 0;

  // Host threads, never the render thread, and safe while it renders: map the
  // memory that the slots the parameters put in use will write for
  // `output_channels`, so that no write of a render call takes a page fault;
  // slots not in use take none. The engine calls it with a snapshot of its
  // own after every reset, after a restored state and whenever a parameter
  // set changes one that residency_depends_on (make_slots_resident). The
  // default stage has no such memory.
  virtual void make_resident(const KV_Parameter_Snapshot&, uint32_t /*output_channels*/) {}
  virtual bool residency_depends_on(unsigned /*id*/) const { return false; }

  // Render thread: fill the slot buffers of one block. In mono only the left
  // buffers count. Split stereo: odd slots (k even) take the left input and
  // leave 0 in their right buffer, even slots the reverse.
  virtual void render_mono(const KV_Slot_Block& block) = 0;
  virtual void render_stereo(const KV_Slot_Block& block) = 0;
  virtual void render_split_stereo(const KV_Slot_Block& block) = 0;
};
