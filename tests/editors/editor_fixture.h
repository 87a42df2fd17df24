#pragma once
// A real effect component opened in-process and its editor made as a host
// makes it (Cocoa-view property, the bundle's entry, the factory), shown in
// a headless window. The run loop runs on the test clock. A listener of the
// test's own records every parameter write that reaches it, and a property
// listener every sequence property set. Widgets are found by the frames the
// interface file gives them.
#include <AppKit/AppKit.h>
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AUCocoaUIView.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/KVRunLoopTesting.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "editor_drawing.h"
#include "sequence_properties.h"
#include "sequence_record.h"

// One write seen by the test: a parameter and its value, or a sequence
// property and the beat division of the record written.
struct Write {
  UInt32 id;
  float value;
  bool operator==(const Write&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Write& w) {
  return out << "(" << w.id << ", " << w.value << ")";
}

using EditorEntry = bool (*)(const char* class_name, std::shared_ptr<AUCocoaUIBase>* factory);

// What tells one effect's editor from another's for the tests.
struct EditorUnderTest {
  const char* component_path;  // the effect's bundle
  const char* factory;         // its view factory class
  const char* interface_file;  // the editor's interface file, inside the factory's bundle
  AudioUnitParameterID last_parameter;
};

// Components load once per process and stay.
inline AudioComponent load_component(const char* path) {
  static std::map<std::string, AudioComponent> loaded;
  auto [at, fresh] = loaded.try_emplace(path, nullptr);
  if (fresh) KVAudioComponentLoadBundle(path, &at->second);
  return at->second;
}

template <class Record>
class EditorFixture : public ::testing::Test {
 public:
  explicit EditorFixture(const EditorUnderTest& editor) : under_test(editor) {}

  AudioComponent component() const { return load_component(under_test.component_path); }

  void SetUp() override {
    KVRunLoopUseVirtualClock(true);
    ASSERT_NE(component(), nullptr);
    ASSERT_EQ(AudioComponentInstanceNew(component(), &unit), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    for (UInt32 id = kSequenceProperty_1; id <= kSequenceProperty_8; ++id)
      ASSERT_EQ(AudioUnitAddPropertyListener(unit, id, &EditorFixture::property_set, this), noErr);
    read_frames();
  }

  void TearDown() override {
    window.reset();
    view.reset();
    factory.reset();
    pump();
    if (recorder) AUListenerDispose(recorder);
    if (unit) AudioComponentInstanceDispose(unit);
    KVRunLoopUseVirtualClock(false);
  }

  // The editor bundle's factory, through the effect's Cocoa-view property.
  std::shared_ptr<AUCocoaUIBase> make_factory() {
    AudioUnitCocoaViewInfo info{};
    UInt32 size = sizeof info;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size), noErr);
    if (!info.mCocoaAUViewBundleLocation) return nullptr;
    char name[64] = {};
    CFStringGetCString(info.mCocoaAUViewClass[0], name, sizeof name, kCFStringEncodingUTF8);
    EXPECT_STREQ(name, under_test.factory);
    std::shared_ptr<AUCocoaUIBase> made = factory_from(info.mCocoaAUViewBundleLocation, name);
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
    return made;
  }

  static std::shared_ptr<AUCocoaUIBase> factory_from(CFURLRef location, const std::string& name) {
    CFBundleRef bundle = CFBundleCreate(nullptr, location);  // kept: its classes live on
    if (!bundle || !CFBundleLoadExecutable(bundle)) return nullptr;
    CFStringRef entry_name = CFStringCreateWithCString(nullptr, (name + "Entry").c_str(), kCFStringEncodingUTF8);
    auto entry = reinterpret_cast<EditorEntry>(CFBundleGetFunctionPointerForName(bundle, entry_name));
    CFRelease(entry_name);
    std::shared_ptr<AUCocoaUIBase> made;
    if (!entry || !entry(name.c_str(), &made)) return nullptr;
    return made;
  }

  // Opens the editor in a window, delivers the events it posted, then starts
  // recording parameter writes.
  void open_editor() {
    factory = make_factory();
    ASSERT_TRUE(factory);
    view = factory->uiViewForAudioUnit(unit, NSMakeSize(0, 0));
    ASSERT_TRUE(view);
    window = std::make_shared<NSWindow>(view->frame(), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setContentView(view);
    pump();
    start_recording();
  }

  void start_recording() {
    ASSERT_EQ(AUEventListenerCreate(&EditorFixture::parameter_written, this, CFRunLoopGetCurrent(),
                                    kCFRunLoopDefaultMode, 0, 0, &recorder),
              noErr);
    for (AudioUnitParameterID id = 0; id <= under_test.last_parameter; ++id) {
      AudioUnitEvent event{};
      event.mEventType = kAudioUnitEvent_ParameterValueChange;
      event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
      ASSERT_EQ(AUEventListenerAddEventType(recorder, this, &event), noErr);
    }
    writes.clear();
  }

  // Lets the listeners deliver what is pending (they deliver within 50 ms).
  void pump() { KVRunLoopAdvanceVirtualClock(0.1); }

  // The widget the interface file names `id`, found by its frame.
  NSView* widget(const std::string& id) const {
    NSRect frame = frames.at(id);
    for (const auto& subview : view->subviews())
      if (subview->frame() == frame && !subview->isHidden()) return subview.get();
    ADD_FAILURE() << "no widget " << id;
    return nullptr;
  }
  NSPopUpButton* hidden_button(const std::string& id) const {
    NSRect frame = frames.at(id);
    for (const auto& subview : view->subviews())
      if (auto* button = dynamic_cast<NSPopUpButton*>(subview.get()); button && subview->frame() == frame)
        return button;
    ADD_FAILURE() << "no hidden button " << id;
    return nullptr;
  }
  NSTextField* field(const std::string& id) const { return dynamic_cast<NSTextField*>(widget(id)); }

  // Mouse input in window coordinates (the editor view is the content view).
  void send(NSEventType type, NSPoint at, NSInteger clicks = 1, double dx = 0, double dy = 0) {
    auto event = NSEvent::mouseEvent(type, at, 0, clicks, window.get(), dx, dy);
    window->sendEvent(event.get());
  }
  void click(NSPoint at, NSInteger clicks = 1) {
    send(NSLeftMouseDown, at, clicks);
    send(NSLeftMouseUp, at, clicks);
    pump();
  }
  NSPoint centre_of(const std::string& id) const {
    NSRect f = frames.at(id);
    return NSMakePoint(NSMidX(f), NSMidY(f));
  }
  void click(const std::string& id) { click(centre_of(id)); }
  // A pop-up's right or left arrow strip.
  void step(const std::string& id, bool forward) {
    NSRect f = frames.at(id);
    click(NSMakePoint(forward ? NSMaxX(f) - 3 : NSMinX(f) + 3, NSMidY(f)));
  }
  // One drag step of a text slider.
  void drag_text_slider(const std::string& id, double dx, double dy) {
    NSPoint at = centre_of(id);
    send(NSLeftMouseDown, at);
    send(NSLeftMouseDragged, NSMakePoint(at.x + dx, at.y - dy), 1, dx, dy);
    send(NSLeftMouseUp, NSMakePoint(at.x + dx, at.y - dy));
    pump();
  }
  // Types the text into the field and ends the editing with Return.
  void type_into(const std::string& id, const std::string& text) {
    click(id);
    for (char c : text + "\r") {
      auto event = NSEvent::keyEvent(NSKeyDown, std::string(1, c), 0, window.get());
      window->sendEvent(event.get());
    }
    pump();
  }
  void select_slot(int slot, const std::string& matrix) {
    NSRect f = frames.at(matrix);
    click(NSMakePoint(f.origin.x + 32 * (slot - 1) + 16, NSMidY(f)));
  }

  // A parameter change from the host, announced to every listener.
  void host_sets(AudioUnitParameterID id, float value) {
    AudioUnitParameter parameter{unit, id, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &parameter, value, 0), noErr);
    pump();
  }
  // A parameter event from the host for an ID, whether or not the effect has it.
  void host_announces(AudioUnitParameterID id) {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
    pump();
  }
  float parameter(AudioUnitParameterID id) const {
    AudioUnitParameterValue value = -1;
    EXPECT_EQ(AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
  }
  Record sequence(unsigned n) const {
    Record record{};
    UInt32 size = sizeof record;
    EXPECT_EQ(AudioUnitGetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, &record, &size),
              noErr);
    return record;
  }
  OSStatus set_sequence(unsigned n, const Record& record) {
    return AudioUnitSetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, &record, sizeof record);
  }

  // The envelope's graph in window coordinates: beats 0..8 across, levels
  // -0.25..1.5 up (the set-up shows 8 beats at amplitude scale 1).
  NSPoint on_envelope(int n, double beat, double level) const {
    NSRect f = frames.at("sequencer_View_" + std::to_string(n));
    double width = f.size.width - 10, height = f.size.height - 26;
    return NSMakePoint(f.origin.x + 5 + beat / 8 * width, f.origin.y + 21 + (level + 0.25) / 1.75 * height);
  }
  NSPoint envelope_button(int n, double x_from_left) const {
    NSRect f = frames.at("sequencer_View_" + std::to_string(n));
    return NSMakePoint(f.origin.x + x_from_left, f.origin.y + 10);
  }
  void add_segment(int n) { click(envelope_button(n, 19)); }

  // Sequence 1 set to two one-beat segments: up from level 0 at beat 0 to 1
  // at beat 1 and back down by beat 2.
  OSStatus set_triangle_on_sequence_one() {
    Record r = sequence(1);
    r.segment_G[0] = 1.0f;
    r.segment_G[1] = -1.0f;
    r.segment_H[1] = 1.0f;
    return set_sequence(1, r);
  }
  // The triangle drawn where it runs on envelope 1; envelope 5 as it was.
  void expect_triangle_drawn(const NSBitmapImageRep& plain, const NSBitmapImageRep& drawn) const {
    for (double beat : {0.5, 1.5})
      EXPECT_TRUE(differs_near(plain, drawn, on_envelope(1, beat, 0.5))) << "the curve at beat " << beat;
    EXPECT_FALSE(differs_near(plain, drawn, on_envelope(5, 0.5, 0.5)));
  }

  const EditorUnderTest under_test;
  AudioComponentInstance unit = nullptr;
  std::shared_ptr<AUCocoaUIBase> factory;
  std::shared_ptr<NSView> view;
  std::shared_ptr<NSWindow> window;
  AUEventListenerRef recorder = nullptr;
  std::vector<Write> writes;
  std::map<std::string, NSRect> frames;

 private:
  static void parameter_written(void* self, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue v) {
    static_cast<EditorFixture*>(self)->writes.push_back({event->mArgument.mParameter.mParameterID, v});
  }
  static void property_set(void* self, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement) {
    Record record{};
    UInt32 size = sizeof record;
    AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, &record, &size);
    static_cast<EditorFixture*>(self)->writes.push_back({id, record.segment_beat_division});
  }

  void read_frames() {
    std::string bundle =
        std::string(under_test.component_path) + "/Contents/Resources/" + under_test.factory + ".bundle";
    std::ifstream file(bundle + "/Contents/Resources/" + under_test.interface_file + ".json");
    auto json = nlohmann::json::parse(file);
    for (const auto& object : json["objects"][0]["subviews"])
      if (object.contains("id")) {
        auto f = object["frame"];
        frames[object["id"]] = NSMakeRect(f[0], f[1], f[2], f[3]);
      }
  }
};
