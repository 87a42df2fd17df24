/*
 * Implements run loops, their sources and their timers on top of ppoll and an eventfd. A run
 * repeats one pass: perform signalled sources, fire due timers, then sleep until the deadline, the
 * next fire date or a wake-up. Loops and items point at each other under one process-wide mutex; a
 * loop holds a reference on each attached item, while the pointers back hold none. Signalling is a
 * bare atomic flag, so a sleeping loop notices it only after a CFRunLoopWakeUp. Client callbacks
 * run with the mutex released, because they may call back into these functions.
 */
#include <CoreFoundation/CFRunLoop.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/KVRunLoopTesting.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "CFRunLoopClock.h"
#include "CFRuntime.h"

namespace {

constexpr std::string_view kDefaultModeName = "kCFRunLoopDefaultMode";
constexpr std::string_view kCommonModesName = "kCFRunLoopCommonModes";
constexpr double kLongestRun = 1e10;  // seconds: "forever"

std::atomic<bool> gVirtualClock{false};
std::atomic<double> gVirtualNow{KV_RUN_LOOP_VIRTUAL_CLOCK_START};

// Guards every loop's lists of sources and timers and every item's membership.
// Signalling and waking never take it.
std::mutex& registryMutex() {
  // Never freed, so a loop destroyed late, during thread or process exit, can still lock it.
  static auto* mutex = new std::mutex;
  return *mutex;
}

using ModeList = std::vector<std::string>;

// An item added under the common modes also runs in the default mode, but in no other: {common}
// matches "kCFRunLoopDefaultMode" and not "custom". An empty list matches nothing.
bool runsIn(const ModeList& modes, const std::string& mode) {
  for (const std::string& m : modes)
    if (m == mode || (m == kCommonModesName && mode == kDefaultModeName)) return true;
  return false;
}

// The result tells CFRunLoopAddSource whether the mode is new, so a repeated add does not call
// schedule again.
bool addMode(ModeList& modes, const std::string& mode) {
  if (std::find(modes.begin(), modes.end(), mode) != modes.end()) return false;
  modes.push_back(mode);
  return true;
}

}  // namespace

namespace kvcf {

bool virtualClockEnabled() { return gVirtualClock.load(); }
CFAbsoluteTime virtualClockNow() { return gVirtualNow.load(); }
void advanceVirtualClockTo(CFAbsoluteTime time) {
  double now = gVirtualNow.load();
  // A failed exchange reloads `now`, so the loop ends once another thread has moved the clock past
  // `time`, and the clock is not set back.
  while (time > now && !gVirtualNow.compare_exchange_weak(now, time)) {
  }
}

}  // namespace kvcf

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

struct KVCFRunLoop;

// Starts with one reference, owned by the creator. The context is copied, and its info is retained
// here and released in the destructor, each only when both the callback and info are non-null.
struct KVCFRunLoopSource : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kRunLoopSourceTypeID;
  KVCFRunLoopSource(CFIndex o, const CFRunLoopSourceContext& c) : Object(kTypeID, false), order(o), context(c) {
    if (context.retain != nullptr && context.info != nullptr)
      context.info = const_cast<void*>(context.retain(context.info));
  }
  ~KVCFRunLoopSource() override {
    if (context.release != nullptr && context.info != nullptr) context.release(context.info);
  }

  const CFIndex order;
  CFRunLoopSourceContext context;
  // One flag, not a count: several signals before a pass lead to a single perform.
  std::atomic<bool> signalled{false};
  std::atomic<bool> valid{true};
  // Mirrors the loops' own entries, each loop once however many modes it uses. The pointers are
  // not retained; a dying loop removes itself.
  std::vector<KVCFRunLoop*> loops;  // registry mutex
};

// Unlike a source, a timer belongs to at most one loop at a time, though to several modes of it.
struct KVCFRunLoopTimer : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kRunLoopTimerTypeID;
  KVCFRunLoopTimer(CFAbsoluteTime date, CFTimeInterval i, CFIndex o, CFRunLoopTimerCallBack cb,
                   const CFRunLoopTimerContext& c)
      : Object(kTypeID, false),
        interval(i > 0 ? i : 0),  // NaN and negative intervals do not repeat
        order(o),
        callout(cb),
        context(c),
        fireDate(date) {
    if (context.retain != nullptr && context.info != nullptr)
      context.info = const_cast<void*>(context.retain(context.info));
  }
  ~KVCFRunLoopTimer() override {
    if (context.release != nullptr && context.info != nullptr) context.release(context.info);
  }

  const CFTimeInterval interval;
  const CFIndex order;
  const CFRunLoopTimerCallBack callout;
  CFRunLoopTimerContext context;
  std::atomic<bool> valid{true};
  CFAbsoluteTime fireDate;      // registry mutex
  // Not retained; detachTimer resets it, also when the loop is destroyed.
  KVCFRunLoop* loop = nullptr;  // registry mutex
  ModeList modes;               // registry mutex
};

struct KVCFRunLoop : kvcf::Object {
  static constexpr CFTypeID kTypeID = kvcf::kRunLoopTypeID;
  // An entry stands for one reference on the source, whatever the number of modes, and goes away
  // with its last mode.
  struct SourceEntry {
    KVCFRunLoopSource* source;
    ModeList modes;
  };

  KVCFRunLoop() : Object(kTypeID, false), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~KVCFRunLoop() override;

  std::vector<SourceEntry> sources;       // registry mutex
  std::vector<KVCFRunLoopTimer*> timers;  // registry mutex
  const int wakeFd;
  // Set by the first wake and cleared in sleepUntil; while it is set, further wakes skip the
  // write.
  std::atomic<bool> wakePending{false};
  // Stays set until a run consumes it, so a stop requested before a run starts ends that run at
  // once.
  std::atomic<bool> stopped{false};
};

namespace {

// Work collected under the registry mutex and done after it is released, since
// cancel callbacks and final releases run client code.
struct Deferred {
  // Each tuple owns a reference on its source and a copy of the mode name, since the entry it came
  // from may be erased before run() is called.
  std::vector<std::tuple<KVCFRunLoopSource*, KVCFRunLoop*, std::string>> cancels;
  std::vector<const kvcf::Object*> releases;

  void cancel(KVCFRunLoopSource* source, KVCFRunLoop* rl, const ModeList& modes) {
    if (source->context.cancel == nullptr) return;
    for (const std::string& mode : modes) {
      source->retain();
      cancels.emplace_back(source, rl, mode);
    }
  }
  void run() {
    for (auto& [source, rl, mode] : cancels) {
      source->context.cancel(source->context.info, rl, KVCFStringMakeConstant(mode.c_str()));
      source->release();
    }
    // Membership references are dropped last, so a context's cancel callbacks come before any
    // release callback triggered here.
    for (const kvcf::Object* object : releases) object->release();
  }
};

// Needs the registry mutex. The loop's reference is handed to `deferred` rather than dropped,
// because a final release would call the client's release callback with the mutex still held.
// Later entries shift down by one, so held indexes become stale.
void detachSource(KVCFRunLoop* rl, size_t entryIndex, Deferred& deferred) {
  KVCFRunLoopSource* source = rl->sources[entryIndex].source;
  rl->sources.erase(rl->sources.begin() + static_cast<std::ptrdiff_t>(entryIndex));
  std::erase(source->loops, rl);
  deferred.releases.push_back(source);
}

// Needs the registry mutex. Does nothing for an unattached timer, which lets a timer be
// invalidated twice. Validity is untouched, so a merely removed timer can be added again.
void detachTimer(KVCFRunLoopTimer* timer, Deferred& deferred) {
  KVCFRunLoop* rl = timer->loop;
  if (rl == nullptr) return;
  std::erase(rl->timers, timer);
  timer->loop = nullptr;
  timer->modes.clear();
  deferred.releases.push_back(timer);
}

std::optional<size_t> findSource(const KVCFRunLoop* rl, const KVCFRunLoopSource* source) {
  for (size_t i = 0; i < rl->sources.size(); ++i)
    if (rl->sources[i].source == source) return i;
  return std::nullopt;
}

// On Linux the main thread's thread ID equals the process ID.
bool isMainThread() { return syscall(SYS_gettid) == getpid(); }

KVCFRunLoop* mainLoop() {
  static KVCFRunLoop* loop = new KVCFRunLoop;  // lives as long as the process
  return loop;
}

struct CurrentLoop {
  KVCFRunLoop* loop = nullptr;
  // Drops the thread's own reference at thread exit; a loop retained elsewhere outlives its
  // thread.
  ~CurrentLoop() {
    if (loop != nullptr) loop->release();
  }
};
thread_local CurrentLoop tCurrentLoop;

KVCFRunLoop* currentLoop() {
  if (tCurrentLoop.loop == nullptr) {
    if (isMainThread()) {
      // Balances the release in ~CurrentLoop, so that the main thread's exit leaves the static
      // reference in place.
      mainLoop()->retain();
      tCurrentLoop.loop = mainLoop();
    } else {
      tCurrentLoop.loop = new KVCFRunLoop;
    }
  }
  return tCurrentLoop.loop;
}

// The loop's valid sources in the mode, retained, in order.
std::vector<KVCFRunLoopSource*> sourcesIn(KVCFRunLoop* rl, const std::string& mode) {
  std::vector<KVCFRunLoopSource*> found;
  {
    // The retained snapshot lets perform callbacks add, remove or invalidate sources without
    // disturbing the caller's iteration.
    std::lock_guard<std::mutex> lock(registryMutex());
    for (const auto& entry : rl->sources) {
      if (!entry.source->valid.load() || !runsIn(entry.modes, mode)) continue;
      entry.source->retain();
      found.push_back(entry.source);
    }
  }
  // Being stable, the sort keeps sources of equal order in the order they were added.
  std::stable_sort(found.begin(), found.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
  return found;
}

CFIndex performSources(KVCFRunLoop* rl, const std::string& mode) {
  CFIndex performed = 0;
  for (KVCFRunLoopSource* source : sourcesIn(rl, mode)) {
    // Validity is checked again because an earlier perform may have invalidated this source. The
    // flag is cleared before the callback, so a signal raised during perform is kept for the next
    // pass.
    if (source->valid.load() && source->signalled.exchange(false)) {
      if (source->context.perform != nullptr) source->context.perform(source->context.info);
      // A source without a perform callback still counts as handled and can end a run that returns
      // after a source.
      ++performed;
    }
    source->release();
  }
  return performed;
}

bool anySourceSignalled(KVCFRunLoop* rl, const std::string& mode) {
  std::lock_guard<std::mutex> lock(registryMutex());
  for (const auto& entry : rl->sources)
    if (entry.source->valid.load() && entry.source->signalled.load() && runsIn(entry.modes, mode)) return true;
  return false;
}

// Empty when the mode has no valid timer. The date may already have passed, in which case
// sleepUntil does not sleep.
std::optional<CFAbsoluteTime> earliestFireDate(KVCFRunLoop* rl, const std::string& mode) {
  std::lock_guard<std::mutex> lock(registryMutex());
  std::optional<CFAbsoluteTime> earliest;
  for (const KVCFRunLoopTimer* timer : rl->timers)
    if (timer->valid.load() && runsIn(timer->modes, mode) && (!earliest || timer->fireDate < *earliest))
      earliest = timer->fireDate;
  return earliest;
}

bool hasItems(KVCFRunLoop* rl, const std::string& mode) {
  std::lock_guard<std::mutex> lock(registryMutex());
  for (const auto& entry : rl->sources)
    if (entry.source->valid.load() && runsIn(entry.modes, mode)) return true;
  for (const KVCFRunLoopTimer* timer : rl->timers)
    if (timer->valid.load() && runsIn(timer->modes, mode)) return true;
  return false;
}

// The first fire date after `now` in the timer's schedule, skipping the missed ones.
CFAbsoluteTime nextFireDate(CFAbsoluteTime fired, CFTimeInterval interval, CFAbsoluteTime now) {
  // With fired = 10, interval = 3 and now = 20, the first guess 13 is past, so floor(10 / 3) + 1 =
  // 4 intervals give 22. The timer keeps its original rhythm instead of counting from `now`. The
  // interval must be positive.
  CFAbsoluteTime next = fired + interval;
  if (next <= now) next = fired + (std::floor((now - fired) / interval) + 1) * interval;
  // An interval too small to change a double of this size would leave the date at or before `now`;
  // the next representable value keeps it strictly later.
  if (next <= now) next = std::nextafter(now, INFINITY);
  return next;
}

CFIndex fireDueTimers(KVCFRunLoop* rl, const std::string& mode) {
  // Read once for the whole batch: a timer that comes due while callouts run waits for the next
  // pass.
  const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
  std::vector<KVCFRunLoopTimer*> due;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    for (KVCFRunLoopTimer* timer : rl->timers) {
      if (timer->valid.load() && runsIn(timer->modes, mode) && timer->fireDate <= now) {
        timer->retain();
        due.push_back(timer);
      }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto* a, const auto* b) {
      // Earliest date first, then lower order, then the order of adding.
      return a->fireDate != b->fireDate ? a->fireDate < b->fireDate : a->order < b->order;
    });
  }
  CFIndex fired = 0;
  for (KVCFRunLoopTimer* timer : due) {
    bool fire = false;
    {
      std::lock_guard<std::mutex> lock(registryMutex());
      // An earlier callout in this batch may have invalidated, removed or postponed this timer, so
      // the snapshot alone is not enough.
      if (timer->valid.load() && timer->loop == rl && timer->fireDate <= now) {
        fire = true;
        // Rescheduled before the callout, so a new date set from inside the callout is not
        // overwritten.
        if (timer->interval > 0) timer->fireDate = nextFireDate(timer->fireDate, timer->interval, now);
      }
    }
    if (fire) {
      if (timer->callout != nullptr) timer->callout(timer, timer->context.info);
      // A one-shot timer is still valid during its callout and is invalidated afterwards, even if
      // the callout gave it a new date. The snapshot's reference keeps it alive until the release
      // below.
      if (timer->interval == 0) CFRunLoopTimerInvalidate(timer);
      ++fired;
    }
    timer->release();
  }
  return fired;
}

void drainWakeUps(KVCFRunLoop* rl) {
  uint64_t count;
  // The descriptor is non-blocking: one read returns and zeroes the counter, and the next fails,
  // which ends the loop.
  while (read(rl->wakeFd, &count, sizeof count) > 0) {
  }
}

// Sleeps until the deadline, the next timer or a wake-up, whichever comes
// first; with the virtual clock, moves the clock instead of sleeping.
void sleepUntil(KVCFRunLoop* rl, const std::string& mode, CFAbsoluteTime deadline) {
  rl->wakePending.store(false);
  drainWakeUps(rl);
  // A stop or signal that arrived since run() last looked sends the loop round again instead of to
  // sleep. Neither flag is cleared here; run() and performSources consume them.
  if (rl->stopped.load() || anySourceSignalled(rl, mode)) return;
  CFAbsoluteTime until = deadline;
  if (auto next = earliestFireDate(rl, mode)) until = std::min(until, *next);
  if (kvcf::virtualClockEnabled()) {
    kvcf::advanceVirtualClockTo(until);
    return;
  }
  const double wait = std::min(until - CFAbsoluteTimeGetCurrent(), kLongestRun);
  // Written as a negation so that NaN returns as well as a time already reached.
  if (!(wait > 0)) return;
  timespec timeout{};
  // A wait of 2.25 becomes 2 seconds and 250000000 nanoseconds.
  timeout.tv_sec = static_cast<time_t>(wait);
  timeout.tv_nsec = static_cast<long>((wait - static_cast<double>(timeout.tv_sec)) * 1e9);
  pollfd fd{rl->wakeFd, POLLIN, 0};
  // Without an eventfd no descriptor is passed and the call is a plain timed sleep. The result is
  // ignored because run() checks everything again after any return.
  ppoll(&fd, rl->wakeFd >= 0 ? 1 : 0, &timeout, nullptr);
}

CFRunLoopRunResult run(KVCFRunLoop* rl, const std::string& mode, CFTimeInterval seconds,
                       bool returnAfterSourceHandled) {
  // Zero, negative and NaN durations make the deadline now, which still allows one full pass
  // before timing out.
  const CFAbsoluteTime deadline = CFAbsoluteTimeGetCurrent() + (seconds > 0 ? std::min(seconds, kLongestRun) : 0.0);
  for (;;) {
    // The exchange consumes the request, so with nested runs a stop ends only the innermost one.
    if (rl->stopped.exchange(false)) return kCFRunLoopRunStopped;
    // Checked on every pass because callbacks can remove the last item, as a one-shot timer does
    // by firing.
    if (!hasItems(rl, mode)) return kCFRunLoopRunFinished;
    // Returns before this pass fires its timers; they stay due for the next run.
    if (performSources(rl, mode) > 0 && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;
    fireDueTimers(rl, mode);
    // A stop requested by a callback of this pass takes precedence over the timeout.
    if (rl->stopped.exchange(false)) return kCFRunLoopRunStopped;
    if (CFAbsoluteTimeGetCurrent() >= deadline) return kCFRunLoopRunTimedOut;
    sleepUntil(rl, mode, deadline);
  }
}

}  // namespace

// Items are detached without cancel callbacks and stay valid, so a timer that someone else retains
// can join another loop.
KVCFRunLoop::~KVCFRunLoop() {
  Deferred deferred;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    while (!sources.empty()) detachSource(this, sources.size() - 1, deferred);
    while (!timers.empty()) detachTimer(timers.back(), deferred);
  }
  // Must follow the unlock, since these releases may run client release callbacks.
  deferred.run();
  if (wakeFd >= 0) close(wakeFd);
}

CFTypeID CFRunLoopGetTypeID(void) { return KVCFRunLoop::kTypeID; }
CFTypeID CFRunLoopSourceGetTypeID(void) { return KVCFRunLoopSource::kTypeID; }
CFTypeID CFRunLoopTimerGetTypeID(void) { return KVCFRunLoopTimer::kTypeID; }

CFRunLoopRef CFRunLoopGetCurrent(void) { return currentLoop(); }

CFRunLoopRef CFRunLoopGetMain(void) { return mainLoop(); }

// A timeout just starts another stretch, so this returns only when the loop is stopped or the
// default mode has no valid items left.
void CFRunLoopRun(void) {
  CFRunLoopRunResult result;
  do {
    result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, kLongestRun, false);
  } while (result != kCFRunLoopRunStopped && result != kCFRunLoopRunFinished);
}

CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled) {
  return run(currentLoop(), kvcf::stringOf(mode), seconds, returnAfterSourceHandled);
}

void CFRunLoopStop(CFRunLoopRef rl) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  if (loop == nullptr) return;
  // Set before the wake, so that the woken loop finds the flag.
  loop->stopped.store(true);
  CFRunLoopWakeUp(rl);
}

// Takes no lock, which lets CFRunLoopTimerSetNextFireDate call it while holding the registry
// mutex.
void CFRunLoopWakeUp(CFRunLoopRef rl) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  if (loop == nullptr || loop->wakePending.exchange(true)) return;
  const uint64_t one = 1;
  if (write(loop->wakeFd, &one, sizeof one) < 0) {
    // The counter is already non-zero or the descriptor is gone: nothing more to do.
  }
}

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order, CFRunLoopSourceContext* context) {
  if (context == nullptr) return nullptr;
  return new KVCFRunLoopSource(order, *context);
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  KVCFRunLoopSource* src = kvcf::castMutable<KVCFRunLoopSource>(source);
  const std::string name = kvcf::stringOf(mode);
  if (loop == nullptr || src == nullptr || name.empty()) return;
  bool added = false;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    // Invalidation clears `valid` before it takes the mutex. So either the flag is seen here, or
    // the invalidation finds the entry added below and detaches it.
    if (!src->valid.load()) return;
    std::optional<size_t> index = findSource(loop, src);
    if (!index) {
      src->retain();
      loop->sources.push_back({src, {}});
      src->loops.push_back(loop);
      index = loop->sources.size() - 1;
    }
    added = addMode(loop->sources[*index].modes, name);
  }
  // Client code, hence outside the mutex, and called once for each newly added mode.
  if (added && src->context.schedule != nullptr) src->context.schedule(src->context.info, rl, mode);
  CFRunLoopWakeUp(rl);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  KVCFRunLoopSource* src = kvcf::castMutable<KVCFRunLoopSource>(source);
  const std::string name = kvcf::stringOf(mode);
  if (loop == nullptr || src == nullptr) return;
  Deferred deferred;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    std::optional<size_t> index = findSource(loop, src);
    if (!index) return;
    ModeList& modes = loop->sources[*index].modes;
    // Matches the exact name: a source added under the common modes is not removed through the
    // default mode, although CFRunLoopContainsSource reports it there.
    if (std::erase(modes, name) == 0) return;
    deferred.cancel(src, loop, {name});
    // The last mode is gone, so the entry and the loop's reference go too.
    if (modes.empty()) detachSource(loop, *index, deferred);
  }
  deferred.run();
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  KVCFRunLoopSource* src = kvcf::castMutable<KVCFRunLoopSource>(source);
  if (loop == nullptr || src == nullptr) return false;
  const std::string name = kvcf::stringOf(mode);
  std::lock_guard<std::mutex> lock(registryMutex());
  std::optional<size_t> index = findSource(loop, src);
  return index && runsIn(loop->sources[*index].modes, name);
}

// Only sets the flag; the caller wakes the loop separately, and may signal several sources before
// one wake.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
  if (KVCFRunLoopSource* src = kvcf::castMutable<KVCFRunLoopSource>(source)) src->signalled.store(true);
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  KVCFRunLoopSource* src = kvcf::castMutable<KVCFRunLoopSource>(source);
  if (src == nullptr) return;
  // Cleared before the lock is taken, so passes already under way skip the source and
  // CFRunLoopAddSource refuses it.
  src->valid.store(false);
  Deferred deferred;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    while (!src->loops.empty()) {
      KVCFRunLoop* loop = src->loops.back();
      // Dereferenced unchecked: `loops` and the loops' entries change together under the mutex, so
      // the entry exists.
      const size_t index = *findSource(loop, src);
      // Queues one cancel for each loop and mode. The modes must be read before detachSource
      // erases the entry.
      deferred.cancel(src, loop, loop->sources[index].modes);
      detachSource(loop, index, deferred);
    }
  }
  deferred.run();
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
  KVCFRunLoopSource* src = kvcf::castMutable<KVCFRunLoopSource>(source);
  return src != nullptr && src->valid.load();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex order, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context) {
  // A NaN date compares false with everything, so it would never be due and would upset the search
  // for the earliest date.
  if (std::isnan(fireDate)) return nullptr;
  const CFRunLoopTimerContext none = {0, nullptr, nullptr, nullptr, nullptr};
  return new KVCFRunLoopTimer(fireDate, interval, order, callout, context != nullptr ? *context : none);
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  const std::string name = kvcf::stringOf(mode);
  if (loop == nullptr || t == nullptr || name.empty()) return;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    // A timer attached to another loop is left there; it has to be removed from that loop first.
    if (!t->valid.load() || (t->loop != nullptr && t->loop != loop)) return;
    if (t->loop == nullptr) {
      t->retain();
      t->loop = loop;
      loop->timers.push_back(t);
    }
    addMode(t->modes, name);
  }
  CFRunLoopWakeUp(rl);
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  if (loop == nullptr || t == nullptr) return;
  const std::string name = kvcf::stringOf(mode);
  Deferred deferred;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    if (t->loop != loop) return;
    std::erase(t->modes, name);
    // Losing its last mode only detaches the timer. It stays valid, unlike after
    // CFRunLoopTimerInvalidate, and may be added again.
    if (t->modes.empty()) detachTimer(t, deferred);
  }
  deferred.run();
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  KVCFRunLoop* loop = kvcf::castMutable<KVCFRunLoop>(rl);
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  if (loop == nullptr || t == nullptr) return false;
  const std::string name = kvcf::stringOf(mode);
  std::lock_guard<std::mutex> lock(registryMutex());
  return t->loop == loop && runsIn(t->modes, name);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  if (t == nullptr) return;
  t->valid.store(false);
  Deferred deferred;
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    detachTimer(t, deferred);
  }
  deferred.run();
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  return t != nullptr && t->valid.load();
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  if (t == nullptr) return 0;
  // The date is a plain double that the loop's thread rewrites when it fires the timer, so reading
  // it needs the mutex.
  std::lock_guard<std::mutex> lock(registryMutex());
  return t->fireDate;
}

// The date is stored for a detached timer as well. An attached loop is woken because it may be
// sleeping towards the old date.
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  if (t == nullptr || std::isnan(fireDate)) return;
  std::lock_guard<std::mutex> lock(registryMutex());
  t->fireDate = fireDate;
  // Waking takes no lock, so the loop cannot go away meanwhile.
  if (t->loop != nullptr) CFRunLoopWakeUp(t->loop);
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
  KVCFRunLoopTimer* t = kvcf::castMutable<KVCFRunLoopTimer>(timer);
  return t == nullptr ? 0 : t->interval;
}

void KVRunLoopUseVirtualClock(Boolean enabled) {
  // Reset before the switch, so a thread that sees the clock enabled does not read the time of an
  // earlier use.
  if (enabled) gVirtualNow.store(KV_RUN_LOOP_VIRTUAL_CLOCK_START);
  gVirtualClock.store(enabled);
}

// Makes a single pass without sleeping, and neither checks nor clears the stop flag. The result
// adds sources performed and timers fired.
CFIndex KVRunLoopRunPending(void) {
  const std::string mode(kDefaultModeName);
  KVCFRunLoop* rl = currentLoop();
  const CFIndex performed = performSources(rl, mode);
  return performed + fireDueTimers(rl, mode);
}

void KVRunLoopAdvanceVirtualClock(CFTimeInterval seconds) {
  if (!kvcf::virtualClockEnabled()) {
    // With the virtual clock off, `seconds` is ignored and only work already due is done.
    KVRunLoopRunPending();
    return;
  }
  const std::string mode(kDefaultModeName);
  KVCFRunLoop* rl = currentLoop();
  const CFAbsoluteTime target = kvcf::virtualClockNow() + (seconds > 0 ? seconds : 0);
  // Steps from one fire date to the next instead of jumping to the target, so timers fire at their
  // own dates. Advancing 7 seconds with a 3-second timer first due at +3 stops at +3 and +6, then
  // ends at +7.
  for (;;) {
    performSources(rl, mode);
    const std::optional<CFAbsoluteTime> next = earliestFireDate(rl, mode);
    if (!next || *next > target) break;
    kvcf::advanceVirtualClockTo(*next);
    fireDueTimers(rl, mode);
  }
  kvcf::advanceVirtualClockTo(target);
  // Gives a turn to sources signalled by the performs just before the loop ended.
  performSources(rl, mode);
}
