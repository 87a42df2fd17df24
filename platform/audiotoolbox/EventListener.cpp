// Event listeners. Posting is lock-free: a poster walks an immutable
// snapshot of every subscription and marks the matching ones pending with the
// order of their first posting, then signals the listener's run loop source.
// The run loop delivers a listener's pending events (after its interval,
// through a one-shot timer) in first-post order, each once. Writers (adding,
// removing, disposing) rebuild the snapshot under one mutex and retire the
// old one once the posters that may still read it are done: posters count
// themselves in one of two reader counts by epoch, and a writer moves to the
// next epoch and waits only for the count of the previous one.
#include <AudioToolbox/AudioToolbox.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "EventRegistry.h"

namespace {

struct Subscription {
  AUListenerBase* listener;
  void* object;
  AudioUnitEvent event;
  // 0: nothing pending; else the order of the first posting since the last
  // delivery.
  std::atomic<UInt64> pendingOrder{0};
};

using Snapshot = std::vector<Subscription*>;

}  // namespace

struct AUListenerBase {
  AUEventListenerProc proc;
  void* userData;
  CFRunLoopRef runLoop;
  CFStringRef mode;
  CFTimeInterval interval;
  CFRunLoopSourceRef source = nullptr;
  CFRunLoopTimerRef timer = nullptr;
  bool timerArmed = false;
  int deliveries = 0;  // callbacks in progress on the run loop thread
  bool disposed = false;
  std::vector<std::unique_ptr<Subscription>> subscriptions;  // guarded by gWriteMutex
};

namespace {

std::mutex gWriteMutex;
std::vector<AUListenerBase*> gListeners;  // guarded by gWriteMutex
std::atomic<const Snapshot*> gSnapshot{new Snapshot};
std::atomic<unsigned> gEpoch{0};
std::atomic<int> gReaders[2] = {0, 0};
std::atomic<UInt64> gPostOrder{0};

bool isParameterEvent(AudioUnitEventType inType) {
  return inType == kAudioUnitEvent_ParameterValueChange || inType == kAudioUnitEvent_BeginParameterChangeGesture ||
         inType == kAudioUnitEvent_EndParameterChangeGesture;
}

AudioUnit unitOf(const AudioUnitEvent& inEvent) {
  return isParameterEvent(inEvent.mEventType) ? inEvent.mArgument.mParameter.mAudioUnit
                                              : inEvent.mArgument.mProperty.mAudioUnit;
}

bool sameAddress(const AudioUnitEvent& inA, const AudioUnitEvent& inB) {
  if (inA.mEventType != inB.mEventType) return false;
  if (isParameterEvent(inA.mEventType)) {
    const AudioUnitParameter& a = inA.mArgument.mParameter;
    const AudioUnitParameter& b = inB.mArgument.mParameter;
    return a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope &&
           a.mElement == b.mElement;
  }
  const AudioUnitProperty& a = inA.mArgument.mProperty;
  const AudioUnitProperty& b = inB.mArgument.mProperty;
  return a.mAudioUnit == b.mAudioUnit && a.mPropertyID == b.mPropertyID && a.mScope == b.mScope &&
         a.mElement == b.mElement;
}

bool validEvent(const AudioUnitEvent* inEvent) {
  return inEvent != nullptr && inEvent->mEventType <= kAudioUnitEvent_PropertyChange && unitOf(*inEvent) != nullptr;
}

// Publishes a snapshot of every listener's subscriptions; returns once no
// poster can still see the previous one. Called with gWriteMutex held.
void publishSnapshot() {
  auto next = std::make_unique<Snapshot>();
  for (AUListenerBase* listener : gListeners)
    for (const auto& subscription : listener->subscriptions) next->push_back(subscription.get());
  const Snapshot* previous = gSnapshot.exchange(next.release());
  const unsigned epoch = gEpoch.fetch_add(1);
  while (gReaders[epoch & 1].load() != 0) std::this_thread::yield();
  delete previous;
}

// Marks every subscription that accepts the event pending; never blocks or
// allocates.
template <class Accepts>
void post(const AudioUnitEvent& inEvent, Accepts inAccepts) {
  unsigned epoch = gEpoch.load();
  for (;;) {
    gReaders[epoch & 1].fetch_add(1);
    const unsigned now = gEpoch.load();
    if (now == epoch) break;
    gReaders[epoch & 1].fetch_sub(1);  // a writer moved on meanwhile
    epoch = now;
  }
  const Snapshot& snapshot = *gSnapshot.load();
  for (Subscription* subscription : snapshot) {
    if (!sameAddress(subscription->event, inEvent) || !inAccepts(*subscription)) continue;
    UInt64 idle = 0;
    const UInt64 order = gPostOrder.fetch_add(1, std::memory_order_relaxed) + 1;
    if (subscription->pendingOrder.compare_exchange_strong(idle, order)) {
      AUListenerBase* listener = subscription->listener;
      CFRunLoopSourceSignal(listener->source);
      CFRunLoopWakeUp(listener->runLoop);
    }
  }
  gReaders[epoch & 1].fetch_sub(1);
}

void releaseTimer(AUListenerBase* inListener) {
  if (inListener->timer == nullptr) return;
  CFRunLoopTimerInvalidate(inListener->timer);
  CFRelease(inListener->timer);
  inListener->timer = nullptr;
}

// After AUListenerDispose invalidated the source and the timer, once no
// callback of the listener is running.
void destroy(AUListenerBase* inListener) {
  releaseTimer(inListener);
  CFRelease(inListener->source);
  CFRelease(inListener->runLoop);
  CFRelease(inListener->mode);
  delete inListener;
}

// Called with gWriteMutex held.
auto findSubscription(AUListenerBase& inListener, void* inObject, const AudioUnitEvent& inEvent) {
  return std::find_if(inListener.subscriptions.begin(), inListener.subscriptions.end(),
                      [&](const auto& s) { return s->object == inObject && sameAddress(s->event, inEvent); });
}

struct DueEvent {
  UInt64 order;
  void* object;
  AudioUnitEvent event;
};

void deliver(AUListenerBase* inListener) {
  std::vector<DueEvent> due;
  {
    std::lock_guard lock(gWriteMutex);
    for (const auto& subscription : inListener->subscriptions)
      if (const UInt64 order = subscription->pendingOrder.exchange(0); order != 0)
        due.push_back({order, subscription->object, subscription->event});
  }
  std::sort(due.begin(), due.end(), [](const DueEvent& a, const DueEvent& b) { return a.order < b.order; });
  ++inListener->deliveries;
  for (const DueEvent& item : due) {
    if (inListener->disposed) break;
    AudioUnitParameterValue value = 0;
    {
      // An earlier callback may have removed the subscription or disposed of
      // its unit; the lock keeps the unit alive while its value is read.
      std::lock_guard lock(gWriteMutex);
      if (findSubscription(*inListener, item.object, item.event) == inListener->subscriptions.end()) continue;
      if (isParameterEvent(item.event.mEventType)) {
        const AudioUnitParameter& parameter = item.event.mArgument.mParameter;
        AudioUnitGetParameter(parameter.mAudioUnit, parameter.mParameterID, parameter.mScope, parameter.mElement,
                              &value);
      }
    }
    inListener->proc(inListener->userData, item.object, &item.event, 0, value);
  }
  if (--inListener->deliveries == 0 && inListener->disposed) destroy(inListener);
}

void timerFired(CFRunLoopTimerRef, void* inInfo) {
  auto* listener = static_cast<AUListenerBase*>(inInfo);
  listener->timerArmed = false;
  deliver(listener);
}

// Runs on the listener's run loop after a posting signalled its source.
void sourcePerformed(void* inInfo) {
  auto* listener = static_cast<AUListenerBase*>(inInfo);
  if (listener->interval <= 0) {
    deliver(listener);
    return;
  }
  if (listener->timerArmed) return;
  releaseTimer(listener);  // the one that already fired
  CFRunLoopTimerContext context{};
  context.info = listener;
  listener->timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + listener->interval, 0, 0, 0, &timerFired, &context);
  CFRunLoopAddTimer(listener->runLoop, listener->timer, listener->mode);
  listener->timerArmed = true;
}

// A property listener of a unit: posts the change to inRefCon's
// subscriptions for it.
void propertyChanged(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                     AudioUnitElement inElement) {
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_PropertyChange;
  event.mArgument.mProperty = {inUnit, inID, inScope, inElement};
  post(event, [inRefCon](const Subscription& s) { return s.listener == inRefCon; });
}

// Whether the event is a change of the unit's property, in any scope and element.
bool isChangeOf(const AudioUnitEvent& inEvent, AudioUnit inUnit, AudioUnitPropertyID inID) {
  return inEvent.mEventType == kAudioUnitEvent_PropertyChange && inEvent.mArgument.mProperty.mAudioUnit == inUnit &&
         inEvent.mArgument.mProperty.mPropertyID == inID;
}

// Whether the listener has a subscription for a property of the unit; the
// unit's property listener is shared by all of them.
bool watchesProperty(const AUListenerBase& inListener, AudioUnit inUnit, AudioUnitPropertyID inID) {
  return std::any_of(inListener.subscriptions.begin(), inListener.subscriptions.end(),
                     [&](const auto& s) { return isChangeOf(s->event, inUnit, inID); });
}

bool isListener(AUListenerBase* inListener) {
  return std::find(gListeners.begin(), gListeners.end(), inListener) != gListeners.end();
}

}  // namespace

namespace kv_audiotoolbox {

void forgetUnitEvents(AudioUnit inUnit) {
  std::lock_guard lock(gWriteMutex);
  std::vector<std::unique_ptr<Subscription>> dropped;
  for (AUListenerBase* listener : gListeners) {
    auto& subscriptions = listener->subscriptions;
    for (auto it = subscriptions.begin(); it != subscriptions.end();) {
      if (unitOf((*it)->event) == inUnit) {
        dropped.push_back(std::move(*it));
        it = subscriptions.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!dropped.empty()) publishSnapshot();
}

}  // namespace kv_audiotoolbox

OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, CFRunLoopRef inRunLoop,
                               CFStringRef inRunLoopMode, Float32 inNotificationInterval, Float32,
                               AUEventListenerRef* outListener) {
  if (inProc == nullptr || inRunLoop == nullptr || outListener == nullptr) return kAudio_ParamError;
  CFStringRef mode = inRunLoopMode != nullptr ? inRunLoopMode : kCFRunLoopDefaultMode;
  auto* listener = new AUListenerBase;
  listener->proc = inProc;
  listener->userData = inUserData;
  listener->runLoop = static_cast<CFRunLoopRef>(const_cast<void*>(CFRetain(inRunLoop)));
  listener->mode = static_cast<CFStringRef>(CFRetain(mode));
  listener->interval = inNotificationInterval > 0 ? inNotificationInterval : 0.0;
  CFRunLoopSourceContext context{};
  context.info = listener;
  context.perform = &sourcePerformed;
  listener->source = CFRunLoopSourceCreate(nullptr, 0, &context);
  CFRunLoopAddSource(listener->runLoop, listener->source, listener->mode);
  {
    std::lock_guard lock(gWriteMutex);
    gListeners.push_back(listener);
  }
  *outListener = listener;
  return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject, const AudioUnitEvent* inEvent) {
  if (inListener == nullptr || !validEvent(inEvent)) return kAudio_ParamError;
  std::lock_guard lock(gWriteMutex);
  if (!isListener(inListener)) return kAudio_ParamError;
  if (findSubscription(*inListener, inObject, *inEvent) != inListener->subscriptions.end()) return noErr;
  if (inEvent->mEventType == kAudioUnitEvent_PropertyChange) {
    const AudioUnitProperty& property = inEvent->mArgument.mProperty;
    if (!watchesProperty(*inListener, property.mAudioUnit, property.mPropertyID)) {
      const OSStatus status =
          AudioUnitAddPropertyListener(property.mAudioUnit, property.mPropertyID, &propertyChanged, inListener);
      if (status != noErr) return status;
    }
  }
  auto subscription = std::make_unique<Subscription>();
  subscription->listener = inListener;
  subscription->object = inObject;
  subscription->event = *inEvent;
  inListener->subscriptions.push_back(std::move(subscription));
  publishSnapshot();
  return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject, const AudioUnitEvent* inEvent) {
  if (inListener == nullptr || !validEvent(inEvent)) return kAudio_ParamError;
  std::lock_guard lock(gWriteMutex);
  if (!isListener(inListener)) return kAudio_ParamError;
  const auto found = findSubscription(*inListener, inObject, *inEvent);
  if (found == inListener->subscriptions.end()) return kAudio_ParamError;
  std::unique_ptr<Subscription> removed = std::move(*found);
  inListener->subscriptions.erase(found);
  publishSnapshot();
  if (inEvent->mEventType == kAudioUnitEvent_PropertyChange) {
    const AudioUnitProperty& property = inEvent->mArgument.mProperty;
    if (!watchesProperty(*inListener, property.mAudioUnit, property.mPropertyID))
      AudioUnitRemovePropertyListenerWithUserData(property.mAudioUnit, property.mPropertyID, &propertyChanged,
                                                  inListener);
  }
  return noErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent) {
  if (!validEvent(inEvent)) return kAudio_ParamError;
  post(*inEvent, [inSendingListener, inSendingObject](const Subscription& s) {
    if (inSendingListener != nullptr)
      return s.listener != inSendingListener || (inSendingObject != nullptr && s.object != inSendingObject);
    return inSendingObject == nullptr || s.object != inSendingObject;
  });
  return noErr;
}

OSStatus AUParameterListenerNotify(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                   const AudioUnitParameter* inParameter) {
  if (inParameter == nullptr) return kAudio_ParamError;
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mArgument.mParameter = *inParameter;
  return AUEventListenerNotify(inSendingListener, inSendingObject, &event);
}

OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                        const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                        UInt32 inBufferOffsetInFrames) {
  if (inParameter == nullptr) return kAudio_ParamError;
  const OSStatus status = AudioUnitSetParameter(inParameter->mAudioUnit, inParameter->mParameterID, inParameter->mScope,
                                                inParameter->mElement, inValue, inBufferOffsetInFrames);
  if (status != noErr) return status;
  return AUParameterListenerNotify(inSendingListener, inSendingObject, inParameter);
}

OSStatus AUListenerDispose(AUParameterListenerRef inListener) {
  if (inListener == nullptr) return kAudio_ParamError;
  std::vector<std::unique_ptr<Subscription>> removed;
  {
    std::lock_guard lock(gWriteMutex);
    const auto found = std::find(gListeners.begin(), gListeners.end(), inListener);
    if (found == gListeners.end()) return kAudio_ParamError;
    gListeners.erase(found);
    removed = std::move(inListener->subscriptions);
    publishSnapshot();
  }
  // No poster sees the listener any more; stop watching its properties.
  for (size_t i = 0; i < removed.size(); ++i) {
    const AudioUnitEvent& event = removed[i]->event;
    if (event.mEventType != kAudioUnitEvent_PropertyChange) continue;
    const AudioUnitProperty& property = event.mArgument.mProperty;
    const bool firstForProperty = std::none_of(removed.begin(), removed.begin() + i, [&](const auto& s) {
      return isChangeOf(s->event, property.mAudioUnit, property.mPropertyID);
    });
    if (firstForProperty)
      AudioUnitRemovePropertyListenerWithUserData(property.mAudioUnit, property.mPropertyID, &propertyChanged,
                                                  inListener);
  }
  CFRunLoopSourceInvalidate(inListener->source);
  if (inListener->timer != nullptr) CFRunLoopTimerInvalidate(inListener->timer);
  inListener->disposed = true;
  if (inListener->deliveries == 0) destroy(inListener);
  return noErr;
}
