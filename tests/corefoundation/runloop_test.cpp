/*
 * Checks how the run loop fires timers, performs sources and reports why a run ended. Most tests
 * use a virtual clock, which moves only as the loop runs or is advanced, so times can be compared
 * exactly and nothing really waits. Callbacks write into logs and counters local to each test,
 * reached through the context's info pointer. The fixture records the timers and sources it must
 * take out of the loop again, because the loop is shared by all tests in the process. The last
 * test uses the real clock, since it involves other threads.
 */
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/KVRunLoopTesting.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by several timers, so the entries show the order in which they fired as well as the time
// each one saw.
struct TimerLog {
  std::vector<std::pair<std::string, CFAbsoluteTime>> fired;
};

// Passed as the info of a timer without retain or release callbacks, so it has to stay alive for
// as long as the loop can fire that timer.
struct NamedTimer {
  TimerLog* log;
  std::string name;
};

void recordFire(CFRunLoopTimerRef, void* info) {
  auto* timer = static_cast<NamedTimer*>(info);
  timer->log->fired.emplace_back(timer->name, CFAbsoluteTimeGetCurrent());
}

struct Counter {
  int performed = 0;
  std::thread::id thread;
};

void countPerform(void* info) {
  auto* counter = static_cast<Counter*>(info);
  ++counter->performed;
  // Lets a test check that the callback ran on the loop's thread rather than on the one that
  // signalled.
  counter->thread = std::this_thread::get_id();
}

// The zeroed context leaves the other callbacks null, so the counter is borrowed. The caller owns
// the returned source.
CFRunLoopSourceRef makeSource(Counter* counter) {
  CFRunLoopSourceContext context = {};
  context.info = counter;
  context.perform = countPerform;
  return CFRunLoopSourceCreate(nullptr, 0, &context);
}

// Every test leaves the (process-wide) main loop empty and the real clock on.
class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { KVRunLoopUseVirtualClock(true); }
  void TearDown() override {
    for (CFRunLoopTimerRef timer : timers_) {
      // Invalidating takes the timer out of the loop; a release alone would leave the loop's own
      // reference in place. Some timers have already ended by now, so a second invalidation has to
      // be harmless.
      CFRunLoopTimerInvalidate(timer);
      CFRelease(timer);
    }
    for (CFRunLoopSourceRef source : sources_) {
      CFRunLoopSourceInvalidate(source);
      CFRelease(source);
    }
    KVRunLoopUseVirtualClock(false);
  }

  // The delay counts from the current clock, virtual or real, and an interval of 0 makes a
  // one-shot timer. The fixture keeps the reference, and tests index timers_ in the order of
  // adding.
  CFRunLoopTimerRef addTimer(NamedTimer* named, CFTimeInterval delay, CFTimeInterval interval) {
    CFRunLoopTimerContext context = {0, named, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + delay, interval, 0, 0, recordFire, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    timers_.push_back(timer);
    return timer;
  }
  CFRunLoopSourceRef addSource(Counter* counter, CFRunLoopMode mode = kCFRunLoopDefaultMode) {
    CFRunLoopSourceRef source = makeSource(counter);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, mode);
    sources_.push_back(source);
    return source;
  }

  std::vector<CFRunLoopTimerRef> timers_;
  std::vector<CFRunLoopSourceRef> sources_;
};

TEST_F(RunLoopTest, VirtualClockFiresTimersInDateOrderAtTheirOwnTime) {
  const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
  EXPECT_EQ(start, KV_RUN_LOOP_VIRTUAL_CLOCK_START);
  TimerLog log;
  // The late timer is added before the early one, so order of adding can't pass for date order.
  NamedTimer late{&log, "late"}, early{&log, "early"}, repeating{&log, "repeating"};
  CFRunLoopTimerRef lateTimer = addTimer(&late, 0.3, 0);
  addTimer(&early, 0.1, 0);
  addTimer(&repeating, 0.25, 0.25);

  KVRunLoopAdvanceVirtualClock(1.0);
  const std::vector<std::pair<std::string, CFAbsoluteTime>> expected = {
      {"early", start + 0.1},     {"repeating", start + 0.25}, {"late", start + 0.3},
      {"repeating", start + 0.5}, {"repeating", start + 0.75}, {"repeating", start + 1.0}};
  // Exact comparison works because each callback sees the clock at its own fire date, not at the
  // end of the advance.
  EXPECT_EQ(log.fired, expected);
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), start + 1.0);
  EXPECT_FALSE(CFRunLoopTimerIsValid(lateTimer));  // one-shot timers end after firing
  EXPECT_EQ(CFRunLoopTimerGetNextFireDate(timers_[2]), start + 1.25);

  // A repeating timer moved into the past fires once and skips the dates it missed.
  log.fired.clear();
  // The clock stands at start + 1.0, so the dates from start on are overdue. One firing is
  // expected, and the next date is the first later step of 0.25, start + 1.25.
  CFRunLoopTimerSetNextFireDate(timers_[2], start);
  EXPECT_EQ(KVRunLoopRunPending(), 1);
  EXPECT_EQ(CFRunLoopTimerGetNextFireDate(timers_[2]), start + 1.25);
  CFRunLoopTimerInvalidate(timers_[2]);
  KVRunLoopAdvanceVirtualClock(1.0);
  EXPECT_EQ(log.fired.size(), 1u);
}

TEST_F(RunLoopTest, RunInModeReportsWhyItReturned) {
  // A mode without timers or sources has nothing to wait for, so the run ends as finished instead
  // of timing out.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunFinished);

  Counter counter;
  CFRunLoopSourceRef source = addSource(&counter);
  const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
  // The source keeps the mode occupied but isn't signalled, so the run lasts its full 0.5 seconds
  // of virtual time.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), start + 0.5);

  CFRunLoopSourceSignal(source);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(counter.performed, 1);
  CFRunLoopSourceSignal(source);
  // With false as the last argument the source is still performed, but the run goes on to its
  // timeout and reports that instead.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(counter.performed, 2);
  EXPECT_EQ(CFRunLoopRunInMode(CFSTR("OtherMode"), 0.5, true), kCFRunLoopRunFinished);

  TimerLog log;
  NamedTimer stopper{&log, "stop"};
  CFRunLoopTimerContext context = {0, &stopper, nullptr, nullptr, nullptr};
  // Built by hand because addTimer always installs recordFire, while this callback has to stop the
  // loop.
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
      nullptr, CFAbsoluteTimeGetCurrent() + 0.2, 0, 0, 0,
      [](CFRunLoopTimerRef, void*) { CFRunLoopStop(CFRunLoopGetCurrent()); }, &context);
  // The default mode is one of the common modes, so the timer also fires in the run below and ends
  // it after 0.2 of its 10 seconds.
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
  timers_.push_back(timer);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
}

TEST_F(RunLoopTest, InvalidatedAndRemovedSourcesNeverPerform) {
  Counter counter;
  CFRunLoopSourceRef source = addSource(&counter);
  EXPECT_EQ(CFGetRetainCount(source), 2);  // the loop holds it
  CFRunLoopSourceSignal(source);
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFGetRetainCount(source), 1);
  // The source is signalled but no longer in the loop, so nothing is performed.
  EXPECT_EQ(KVRunLoopRunPending(), 0);

  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  EXPECT_EQ(KVRunLoopRunPending(), 1);  // the signal was kept
  CFRunLoopSourceSignal(source);
  CFRunLoopSourceInvalidate(source);
  EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode));
  EXPECT_EQ(KVRunLoopRunPending(), 0);
  EXPECT_EQ(counter.performed, 1);
}

// Real clock from here on: the timeouts only bound a failing run.
class RealClockRunLoopTest : public RunLoopTest {
 protected:
  // Skips the virtual clock but keeps the inherited TearDown, which still empties the loop.
  void SetUp() override {}
};

TEST_F(RealClockRunLoopTest, SourceSignalledFromAnotherThreadRunsOnTheLoopThread) {
  Counter counter;
  CFRunLoopSourceRef source = addSource(&counter);
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  EXPECT_EQ(loop, CFRunLoopGetMain());
  CFRunLoopRef otherLoop = nullptr;
  std::thread signaller([&] {
    otherLoop = CFRunLoopGetCurrent();
    CFRunLoopSourceSignal(source);
    // Signalling only marks the source; a loop that is already asleep needs the wake-up to notice
    // it.
    CFRunLoopWakeUp(loop);
  });
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, true), kCFRunLoopRunHandledSource);
  // The join has to come before otherLoop is read, as the other thread writes it.
  signaller.join();
  EXPECT_EQ(counter.performed, 1);
  EXPECT_EQ(counter.thread, std::this_thread::get_id());
  EXPECT_NE(otherLoop, loop);

  // The stop may come before or after the run begins, and either way the run must report it. The
  // idle source is still attached, so the run can't end as finished first.
  std::thread stopper([&] { CFRunLoopStop(loop); });
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, false), kCFRunLoopRunStopped);
  stopper.join();
}

}  // namespace
