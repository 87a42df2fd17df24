#pragma once
// Keeps the render thread out of the engine while another thread rebuilds it
// (Initialize, Reset). The render thread never waits: while the gate is closed
// it is told to output silence. The rebuilding thread closes the gate and
// waits for a render call already inside to leave.

#include <atomic>
#include <cstdint>
#include <mutex>

class KV_Render_Gate {
 public:
  // Render thread. Every enter is paired with a leave. Answers whether the
  // gate was open; when it was not, the render outputs silence.
  bool enter() {
    render_sequence.fetch_add(1, std::memory_order_seq_cst);
    return !closed.load(std::memory_order_seq_cst);
  }
  void leave() { render_sequence.fetch_add(1, std::memory_order_release); }

  // Other threads: the render thread is out of the engine while one lives.
  class Suspension {
   public:
    explicit Suspension(KV_Render_Gate& gate);
    ~Suspension();
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;

   private:
    KV_Render_Gate& gate;
    std::lock_guard<std::mutex> lock;
  };

 private:
  std::atomic<uint32_t> render_sequence{0};  // counts enters and leaves: odd while a render call is inside
  std::atomic<bool> closed{false};
  std::mutex rebuilders;
};
