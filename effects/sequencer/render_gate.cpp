/*
 * Closes and reopens the gate for a rebuilding thread, one Suspension at a time.
 */
#include "render_gate.h"

#include <thread>

KV_Render_Gate::Suspension::Suspension(KV_Render_Gate& g) : gate(g), lock(g.rebuilders) {
  // The gate closes before the count is read, both seq_cst, so a concurrent enter either finds it
  // closed or shows up here as an odd count.
  gate.closed.store(true, std::memory_order_seq_cst);
  const uint32_t seen = gate.render_sequence.load(std::memory_order_seq_cst);
  if (seen & 1u)
    while (gate.render_sequence.load(std::memory_order_acquire) == seen) std::this_thread::yield();
}

KV_Render_Gate::Suspension::~Suspension() { gate.closed.store(false, std::memory_order_release); }
