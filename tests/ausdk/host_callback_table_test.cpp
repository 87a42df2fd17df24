// The render thread calls through the host's callback table while a host
// thread replaces it: every call must see one table whole, never the user data
// of one table with the callback of another. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HostCallbackTable.h"

namespace {

Float64 gTempoA = 100.0, gTempoB = 200.0;

OSStatus tempoA(void* inUserData, Float64*, Float64* outTempo) {
  *outTempo = inUserData == &gTempoA ? gTempoA : -1.0;
  return noErr;
}
OSStatus tempoB(void* inUserData, Float64*, Float64* outTempo) {
  *outTempo = inUserData == &gTempoB ? gTempoB : -1.0;
  return noErr;
}

TEST(HostCallbackTable, TheRenderThreadSeesTheOldOrTheNewTableWhole) {
  HostCallbackTable table;
  const HostCallbackInfo a{&gTempoA, &tempoA, nullptr, nullptr, nullptr};
  const HostCallbackInfo b{&gTempoB, &tempoB, nullptr, nullptr, nullptr};
  table.Set(&a, sizeof a);
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 0; i < 20000; ++i) table.Set(i % 2 ? &a : &b, sizeof a);
    done = true;
  });
  int torn = 0, calls = 0;
  while (!done || calls < 1000) {
    const HostCallbackInfo& current = table.Current();
    Float64 beat = 0, tempo = 0;
    current.beatAndTempoProc(current.hostUserData, &beat, &tempo);
    if (tempo < 0) ++torn;
    ++calls;
  }
  host.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(table.Current().hostUserData, &gTempoA) << "the last table set";
}

}  // namespace
