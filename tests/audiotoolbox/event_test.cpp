// Event listeners: delivery on the listener's run loop, coalescing within
// the interval in first-post order, sender exclusion, property events.
#include <gtest/gtest.h>

#include <CoreFoundation/KVRunLoopTesting.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "KVTestGain.h"
#include "UnitTesting.h"

namespace {

// Exercises Audio Unit event listeners by subscribing recorders, posting events and then driving
// the run loop by hand. A posting is only queued; the callback runs when the listener's run loop
// does, so a test posts, calls KVRunLoopRunPending or advances the virtual clock, and then reads
// what was recorded. The fixture holds one open unit and the listeners to clean up, which it
// disposes of before that unit closes. Recorders are locals of the test bodies, so the loop must
// not deliver to them once a body has ended.
struct Delivery {
  void* object;
  AudioUnitEventType type;
  UInt32 id;  // parameter or property ID
  AudioUnitParameterValue value;
  std::thread::id thread;
};

struct Recorder {
  std::vector<Delivery> deliveries;
  // mArgument is a union, so the event type has to be looked at before an ID is read from it.
  // inRefCon must be the Recorder that was given when the listener was created.
  static void record(void* inRefCon, void* inObject, const AudioUnitEvent* inEvent, UInt64,
                     AudioUnitParameterValue inValue) {
    const UInt32 id = inEvent->mEventType == kAudioUnitEvent_PropertyChange
                          ? inEvent->mArgument.mProperty.mPropertyID
                          : inEvent->mArgument.mParameter.mParameterID;
    static_cast<Recorder*>(inRefCon)->deliveries.push_back(
        {inObject, inEvent->mEventType, id, inValue, std::this_thread::get_id()});
  }
};

class Events : public ::testing::Test {
 protected:
  // With the virtual clock a test steps through a listener's interval by advancing time itself
  // instead of waiting for it.
  void SetUp() override { KVRunLoopUseVirtualClock(true); }
  // Runs before the fixture's members are destroyed, so the listeners go while the unit is still
  // open. A test that disposes of a listener from this list must also take it out, or it would be
  // disposed of twice.
  void TearDown() override {
    for (AUEventListenerRef listener : listeners) AUListenerDispose(listener);
    KVRunLoopUseVirtualClock(false);
  }
  // Binds the listener to the run loop of the calling thread, which is therefore where record is
  // called. The one interval serves as both the notification interval and the value granularity.
  AUEventListenerRef makeListener(Recorder& inRecorder, Float32 inInterval) {
    AUEventListenerRef listener = nullptr;
    EXPECT_EQ(AUEventListenerCreate(&Recorder::record, &inRecorder, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                                    inInterval, inInterval, &listener),
              noErr);
    listeners.push_back(listener);
    return listener;
  }
  AudioUnitParameter parameter(AudioUnitParameterID inID) const { return {unit, inID, kAudioUnitScope_Global, 0}; }
  AudioUnitEvent parameterEvent(AudioUnitParameterID inID) const {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = parameter(inID);
    return event;
  }
  AudioUnitEvent labelEvent() const {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_PropertyChange;
    event.mArgument.mProperty = {unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0};
    return event;
  }
  // inObject may be null; otherwise it is a mere token that comes back in the delivery and tells
  // apart subscriptions to the same event.
  void subscribe(AUEventListenerRef inListener, void* inObject, const AudioUnitEvent& inEvent) {
    ASSERT_EQ(AUEventListenerAddEventType(inListener, inObject, &inEvent), noErr);
  }
  // Announces the parameter without setting it. Sender and object are null, so no subscription is
  // left out as the sender's own.
  void notify(AudioUnitParameterID inID) {
    const AudioUnitEvent event = parameterEvent(inID);
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
  }
  // inSize may be wrong on purpose, to provoke a refusal, but must not exceed the label buffer it
  // is read from.
  OSStatus setLabel(UInt32 inSize) {
    char label[kKVTestGainLabelSize] = "label";
    return AudioUnitSetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, label, inSize);
  }

  OpenUnit<KVTestGain> unit;
  std::vector<AUEventListenerRef> listeners;
};

// Their addresses serve as two distinct object tokens; the values are not used.
int kObjectX, kObjectY;

TEST_F(Events, ParameterSetNotifiesEveryoneButTheSender) {
  Recorder senderRecorder, otherRecorder;
  AUEventListenerRef sender = makeListener(senderRecorder, 0);
  AUEventListenerRef other = makeListener(otherRecorder, 0);
  subscribe(sender, &kObjectX, parameterEvent(kKVTestGainParam_Gain));
  subscribe(sender, &kObjectY, parameterEvent(kKVTestGainParam_Gain));
  subscribe(other, nullptr, parameterEvent(kKVTestGainParam_Gain));

  const AudioUnitParameter gain = parameter(kKVTestGainParam_Gain);
  // With a null object the whole sending listener is spared, so neither of its two subscriptions
  // hears of the change.
  ASSERT_EQ(AUParameterSet(sender, nullptr, &gain, 0.75f, 0), noErr);
  KVRunLoopRunPending();
  EXPECT_TRUE(senderRecorder.deliveries.empty());
  ASSERT_EQ(otherRecorder.deliveries.size(), 1u);
  EXPECT_EQ(otherRecorder.deliveries[0].value, 0.75f);

  // Naming the sending object spares only that subscription.
  ASSERT_EQ(AUParameterSet(sender, &kObjectX, &gain, 0.5f, 0), noErr);
  KVRunLoopRunPending();
  ASSERT_EQ(senderRecorder.deliveries.size(), 1u);
  EXPECT_EQ(senderRecorder.deliveries[0].object, &kObjectY);
  EXPECT_EQ(otherRecorder.deliveries.size(), 2u);

  // A refused value is neither set nor announced.
  EXPECT_EQ(AUParameterSet(nullptr, nullptr, &gain, std::nanf(""), 0), kAudioUnitErr_InvalidParameterValue);
  KVRunLoopRunPending();
  EXPECT_EQ(otherRecorder.deliveries.size(), 2u);
}

// Four postings of two parameters collapse into two deliveries. Mode comes first because it was
// posted first, although Gain was posted last.
TEST_F(Events, EventsWithinTheIntervalArriveOnceInFirstPostOrderWithTheCurrentValue) {
  Recorder recorder;
  AUEventListenerRef listener = makeListener(recorder, 0.05f);
  subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Gain));
  subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Mode));

  notify(kKVTestGainParam_Mode);
  notify(kKVTestGainParam_Gain);
  notify(kKVTestGainParam_Mode);
  // No virtual time has passed yet, so this pass must deliver nothing and leave the interval
  // running.
  KVRunLoopRunPending();
  notify(kKVTestGainParam_Gain);
  // Changes the gain after its last posting. The 1.5 expected below shows that the value is read
  // at delivery, not when the event was posted.
  ASSERT_EQ(AudioUnitSetParameter(unit, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0, 1.5f, 0), noErr);
  // At 0.04 the interval of 0.05 is still open; the next step reaches 0.06 and closes it.
  KVRunLoopAdvanceVirtualClock(0.04);
  EXPECT_TRUE(recorder.deliveries.empty());
  KVRunLoopAdvanceVirtualClock(0.02);
  ASSERT_EQ(recorder.deliveries.size(), 2u);
  EXPECT_EQ(recorder.deliveries[0].id, UInt32(kKVTestGainParam_Mode));
  EXPECT_EQ(recorder.deliveries[1].id, UInt32(kKVTestGainParam_Gain));
  EXPECT_EQ(recorder.deliveries[1].value, 1.5f);

  // A later posting opens a new interval.
  notify(kKVTestGainParam_Gain);
  KVRunLoopAdvanceVirtualClock(0.06);
  ASSERT_EQ(recorder.deliveries.size(), 3u);
  EXPECT_EQ(recorder.deliveries[2].id, UInt32(kKVTestGainParam_Gain));
}

TEST_F(Events, ANotifyFromAnotherThreadIsDeliveredOnTheListenersRunLoop) {
  Recorder recorder;
  AUEventListenerRef listener = makeListener(recorder, 0);
  subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Mode));

  std::thread poster([&] { notify(kKVTestGainParam_Mode); });
  // Once the poster has been joined its posting is complete, so an empty recorder proves that the
  // callback did not run on that thread.
  poster.join();
  EXPECT_TRUE(recorder.deliveries.empty());
  // The posting must count as a handled source that ends the run; the second is just the longest
  // wait before the test fails.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true), kCFRunLoopRunHandledSource);
  ASSERT_EQ(recorder.deliveries.size(), 1u);
  EXPECT_EQ(recorder.deliveries[0].thread, std::this_thread::get_id());
}

TEST_F(Events, SuccessfulPropertySetsReachPropertySubscribers) {
  Recorder recorder;
  AUEventListenerRef listener = makeListener(recorder, 0);
  subscribe(listener, &kObjectX, labelEvent());
  subscribe(listener, &kObjectY, labelEvent());

  // This one set yields two deliveries, one for each object. The refused set after it, with a size
  // of 3, adds none.
  ASSERT_EQ(setLabel(kKVTestGainLabelSize), noErr);
  EXPECT_EQ(setLabel(3), kAudioUnitErr_InvalidPropertyValue);
  KVRunLoopRunPending();
  ASSERT_EQ(recorder.deliveries.size(), 2u);
  EXPECT_EQ(recorder.deliveries[0].type, UInt32(kAudioUnitEvent_PropertyChange));
  EXPECT_EQ(recorder.deliveries[0].id, UInt32(kKVTestGainProperty_Label));
  EXPECT_EQ(recorder.deliveries[0].object, &kObjectX);
  EXPECT_EQ(recorder.deliveries[1].object, &kObjectY);

  const AudioUnitEvent event = labelEvent();
  // Removal matches object and event together: taking out kObjectX leaves kObjectY, so the next
  // set raises the count from 2 to 3. After the second removal it stays at 3.
  ASSERT_EQ(AUEventListenerRemoveEventType(listener, &kObjectX, &event), noErr);
  ASSERT_EQ(setLabel(kKVTestGainLabelSize), noErr);
  KVRunLoopRunPending();
  ASSERT_EQ(recorder.deliveries.size(), 3u);
  EXPECT_EQ(recorder.deliveries[2].object, &kObjectY);

  ASSERT_EQ(AUEventListenerRemoveEventType(listener, &kObjectY, &event), noErr);
  ASSERT_EQ(setLabel(kKVTestGainLabelSize), noErr);
  KVRunLoopRunPending();
  EXPECT_EQ(recorder.deliveries.size(), 3u);
}

// Keeps a pointer to the unit constructed last, because a test holds just the AudioUnit handle and
// PropertyChanged is called on the C++ object. The pointer is valid only while that unit is open.
class AnnouncingGain : public KVTestGain {
 public:
  explicit AnnouncingGain(AudioComponentInstance inInstance) : KVTestGain(inInstance) { sLast = this; }
  static inline AnnouncingGain* sLast = nullptr;
};

TEST_F(Events, AChangeTheUnitAnnouncesReachesPropertySubscribers) {
  OpenUnit<AnnouncingGain> announcing;
  Recorder recorder;
  AUEventListenerRef listener = makeListener(recorder, 0);
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_PropertyChange;
  event.mArgument.mProperty = {announcing, 80101, kAudioUnitScope_Global, 0};
  subscribe(listener, nullptr, event);
  // Matches the subscription in unit, property, scope and element. The call after it differs in
  // the element alone, 1 instead of 0, and must not add a delivery.
  AnnouncingGain::sLast->PropertyChanged(80101, kAudioUnitScope_Global, 0);
  AnnouncingGain::sLast->PropertyChanged(80101, kAudioUnitScope_Global, 1);  // another address
  KVRunLoopRunPending();
  ASSERT_EQ(recorder.deliveries.size(), 1u);
  EXPECT_EQ(recorder.deliveries[0].id, 80101u);
}

TEST_F(Events, ADisposedUnitsPendingEventsAreDropped) {
  Recorder recorder;
  AUEventListenerRef listener = makeListener(recorder, 0);
  {
    OpenUnit<KVTestGain> doomed;
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {doomed, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0};
    subscribe(listener, nullptr, event);
    subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Gain));
    // Leaves an event pending when the scope closes its unit. The live unit then posts the same
    // parameter, so of two postings one may arrive.
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
  }
  notify(kKVTestGainParam_Gain);
  KVRunLoopRunPending();
  ASSERT_EQ(recorder.deliveries.size(), 1u);  // only the live unit's
}

// One thread posts without pause while this one creates, changes and disposes of listeners. The
// recorder needs no lock, since deliveries run on this thread's run loop.
TEST_F(Events, PostingWhileSubscriptionsChangeIsSafe) {
  Recorder recorder;
  std::atomic<bool> done{false};
  std::thread poster([&] {
    while (!done.load()) {
      const AudioUnitEvent event = parameterEvent(kKVTestGainParam_Gain);
      // The status is not checked, as there may be no subscriber at that moment.
      AUEventListenerNotify(nullptr, nullptr, &event);
    }
  });
  for (int round = 0; round < 200; ++round) {
    AUEventListenerRef listener = makeListener(recorder, 0);
    subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Gain));
    subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Mode));
    const AudioUnitEvent mode = parameterEvent(kKVTestGainParam_Mode);
    ASSERT_EQ(AUEventListenerRemoveEventType(listener, nullptr, &mode), noErr);
    KVRunLoopRunPending();
    ASSERT_EQ(AUListenerDispose(listener), noErr);
    // The listener is already disposed of, so it must leave the list before TearDown walks it.
    listeners.pop_back();
  }
  done.store(true);
  poster.join();
  // How many deliveries arrive depends on timing, so just their ID is checked. Mode is subscribed
  // to for a while but not posted.
  for (const Delivery& delivery : recorder.deliveries) EXPECT_EQ(delivery.id, UInt32(kKVTestGainParam_Gain));
}

// Gets the address of the listener variable rather than the handle, because the handle does not
// exist yet when the refcon is passed to AUEventListenerCreate. Clearing the variable tells the
// test that the callback ran.
void disposeSelf(void* inRefCon, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue) {
  auto* listener = static_cast<AUEventListenerRef*>(inRefCon);
  EXPECT_EQ(AUListenerDispose(*listener), noErr);
  *listener = nullptr;
}

TEST_F(Events, AListenerMayDisposeOfItselfInItsCallback) {
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(
      AUEventListenerCreate(&disposeSelf, &listener, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0, 0, &listener),
      noErr);
  subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Gain));
  subscribe(listener, nullptr, parameterEvent(kKVTestGainParam_Mode));
  notify(kKVTestGainParam_Gain);
  notify(kKVTestGainParam_Mode);
  // Both events are pending here. The callback for the first disposes of the listener, so the pass
  // has to cope with its listener vanishing midway.
  KVRunLoopRunPending();
  EXPECT_EQ(listener, nullptr);
  // A posting after the disposal must not reach the listener that is gone.
  notify(kKVTestGainParam_Gain);
  KVRunLoopRunPending();
}

// The unit is disposed of in a callback while a second event of it is still
// due in the same delivery.
struct DisposingRecorder : Recorder {
  // Non-null until the first delivery has disposed of the unit, which keeps a later callback from
  // disposing of it again.
  AudioUnit unit = nullptr;
  // Recorder::record casts the same untyped pointer to Recorder, which relies on that base lying
  // at the start of this object.
  static void record(void* inRefCon, void* inObject, const AudioUnitEvent* inEvent, UInt64 inTime,
                     AudioUnitParameterValue inValue) {
    Recorder::record(inRefCon, inObject, inEvent, inTime, inValue);
    auto* self = static_cast<DisposingRecorder*>(inRefCon);
    if (self->unit != nullptr) AudioComponentInstanceDispose(self->unit);
    self->unit = nullptr;
  }
};

TEST_F(Events, AUnitDisposedInACallbackGetsNoFurtherEvents) {
  DisposingRecorder recorder;
  // Opened by hand instead of through OpenUnit, whose destructor would dispose of the unit a
  // second time after the callback.
  ASSERT_EQ(AudioComponentInstanceNew(registeredComponent<KVTestGain>(), &recorder.unit), noErr);
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(AUEventListenerCreate(&DisposingRecorder::record, &recorder, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode,
                                  0, 0, &listener),
            noErr);
  listeners.push_back(listener);
  for (AudioUnitParameterID id : {kKVTestGainParam_Gain, kKVTestGainParam_Mode}) {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {recorder.unit, id, kAudioUnitScope_Global, 0};
    subscribe(listener, nullptr, event);
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
  }
  // Gain is delivered first and its callback disposes of the unit, so the pending Mode event must
  // be dropped and the count stays at 1.
  KVRunLoopRunPending();
  ASSERT_EQ(recorder.deliveries.size(), 1u);
  EXPECT_EQ(recorder.deliveries[0].id, UInt32(kKVTestGainParam_Gain));
}

}  // namespace
