// Each effect of the suite rendering on one thread while the host's and the editor's other
// threads make every other call at once: parameters in and out of range, sequence records whole,
// cut short and made of noise, state saved and restored, parameter info and value strings read,
// listeners added and removed. Under ThreadSanitizer this shows the calls race-free; everywhere it
// shows every output sample finite and bounded.
#include "sequence_properties.h"
#include "suite_effects.h"

#include <AudioToolbox/AudioToolbox.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using namespace kvreliability;

namespace {

constexpr unsigned kSeed = 20261219;
constexpr UInt32 kChannels = 2;
constexpr UInt32 kMaxFrames = 512;
constexpr unsigned kRenderSlices = 3000;  // about 17 s of audio in slices of up to 512 frames

class ConcurrentUse : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  void SetUp() override {
    std::printf("seed %u\n", kSeed);
    effect = open_effect(GetParam(), kChannels, 44100.0, kMaxFrames);
    curve_every_sequence(*effect);
    parameters = effect->parameters();
    record_size = sequence_size();
  }

  UInt32 sequence_size() const {
    UInt32 size = 0;
    Boolean writable = false;
    AudioUnitGetPropertyInfo(effect->unit(), kSequenceProperty_1, kAudioUnitScope_Global, 0, &size, &writable);
    return size;
  }

  // Runs `body` with a generator of its own over and over on a thread of its own until the render
  // is done.
  void alongside(unsigned index, std::function<void(std::mt19937&)> body) {
    helpers.emplace_back([this, index, body = std::move(body)] {
      std::mt19937 generator(kSeed + index);
      while (!done.load(std::memory_order_relaxed)) body(generator);
    });
  }

  void finish() {
    done = true;
    for (auto& helper : helpers) helper.join();
  }

  std::unique_ptr<kvhost::HostedEffect> effect;
  std::vector<kvhost::ParameterDescription> parameters;
  UInt32 record_size = 0;
  std::atomic<bool> done{false};
  std::vector<std::thread> helpers;
};

void count_property_change(void* calls, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  static_cast<std::atomic<unsigned>*>(calls)->fetch_add(1, std::memory_order_relaxed);
}

void count_event(void* calls, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue) {
  static_cast<std::atomic<unsigned>*>(calls)->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

TEST_P(ConcurrentUse, RenderStaysFiniteWhileEveryOtherCallRunsAlongside) {
  const AudioUnit unit = effect->unit();

  // Parameters: any ID, a value anywhere in its range or far outside it (finite or not).
  alongside(1, [&](std::mt19937& generator) {
    const auto& p = parameters[generator() % parameters.size()];
    std::uniform_real_distribution<float> within(p.min, p.max), beyond(-1e6f, 1e6f);
    const float special[] = {p.min, p.max, -p.max, std::numeric_limits<float>::infinity(), std::nanf("")};
    const unsigned kind = generator() % 4;
    const float value = kind == 0 ? within(generator) : kind == 1 ? beyond(generator) : special[generator() % 5];
    AudioUnitSetParameter(unit, p.id, kAudioUnitScope_Global, 0, value, 0);
  });

  // Records: the effect's own, one cut short (refused), and whole ones of finite noise.
  std::vector<std::uint8_t> own(record_size);
  UInt32 size = record_size;
  ASSERT_EQ(AudioUnitGetProperty(unit, kSequenceProperty_1, kAudioUnitScope_Global, 0, own.data(), &size), noErr);
  alongside(2, [&](std::mt19937& generator) {
    std::vector<std::uint8_t> record = own;
    const unsigned kind = generator() % 3;
    if (kind == 2) {
      std::uniform_real_distribution<float> noise(-100.0f, 100.0f);
      for (std::size_t at = 8; at + 4 <= record.size(); at += 4) {
        const float value = noise(generator);
        std::memcpy(&record[at], &value, 4);
      }
    }
    const UInt32 bytes = kind == 1 ? record_size / 2 : record_size;
    AudioUnitSetProperty(unit, kSequenceProperty_1 + generator() % 8, kAudioUnitScope_Global, 0, record.data(), bytes);
  });

  // State: saved now and restored, or the state from the start restored.
  const auto initial = effect->save_state();
  alongside(3, [&](std::mt19937& generator) {
    if (generator() % 2) {
      const auto saved = effect->save_state();
      effect->try_restore_state(saved.get());
    } else {
      effect->try_restore_state(initial.get());
    }
  });

  // Answers: parameter info, value strings and the sequence records read back.
  alongside(4, [&](std::mt19937& generator) {
    effect->describe_parameter(parameters[generator() % parameters.size()].id);
    std::vector<std::uint8_t> record(record_size);
    UInt32 read = record_size;
    AudioUnitGetProperty(unit, kSequenceProperty_1 + generator() % 8, kAudioUnitScope_Global, 0, record.data(), &read);
  });

  // Listeners: property listeners and event listeners (on this thread's run loop) added and removed.
  std::atomic<unsigned> notifications{0};
  alongside(5, [&](std::mt19937& generator) {
    const AudioUnitPropertyID id = kSequenceProperty_1 + generator() % 8;
    AudioUnitAddPropertyListener(unit, id, count_property_change, &notifications);
    AUEventListenerRef listener = nullptr;
    AUEventListenerCreate(count_event, &notifications, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.0f, 0.0f,
                          &listener);
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {unit, parameters[generator() % parameters.size()].id, kAudioUnitScope_Global, 0};
    AUEventListenerAddEventType(listener, nullptr, &event);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.001, false);
    AUEventListenerRemoveEventType(listener, nullptr, &event);
    AUListenerDispose(listener);
    AudioUnitRemovePropertyListenerWithUserData(unit, id, count_property_change, &notifications);
  });

  NoiseRenderer renderer(kChannels, kMaxFrames, kSeed);
  std::mt19937 slices(kSeed);
  std::optional<std::string> failure;
  for (unsigned slice = 0; slice < kRenderSlices && !failure; ++slice)
    failure = renderer.render(*effect, 1 + slices() % kMaxFrames);
  finish();
  EXPECT_EQ(failure, std::nullopt) << product_name(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Suite, ConcurrentUse, ::testing::ValuesIn(suite_bundles()),
                         [](const auto& info) { return product_name(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConcurrentUse);
