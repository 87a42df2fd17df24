// Component discovery: registration, lookup by description, and loading a
// component bundle by path.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KVTestGain.h"
#include "UnitTesting.h"

namespace {

namespace fs = std::filesystem;

// Copies the string out as UTF-8. The buffer leaves room for 255 bytes and the terminator, enough
// for the short names compared here.
std::string text(CFStringRef inString) {
  char buffer[256] = {};
  CFStringGetCString(inString, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

// Type, subtype and manufacturer of the effect in the test bundle. The zero flags and mask put no
// condition on component flags.
const AudioComponentDescription kBundleDescription = {kAudioUnitType_Effect, fourCharCode("tgan"), fourCharCode("KVts"),
                                                      0, 0};

TEST(Components, FindNextMatchesWildcardsInRegistrationOrder) {
  const AudioComponent first = registeredComponent<KVTestGain>();
  // A type of its own, so that there is a second component to register after the first.
  struct Other : KVTestGain {
    using KVTestGain::KVTestGain;
  };
  const AudioComponent second = registeredComponent<Other>();

  AudioComponentDescription any = testDescription(0);
  AudioComponent found = nullptr;
  // Components registered earlier in the same process may match too, so the search walks on until
  // it meets the first one. If that is missing, the walk ends with null and the check below fails.
  do {
    found = AudioComponentFindNext(found, &any);
  } while (found != nullptr && found != first);
  EXPECT_EQ(found, first);
  EXPECT_EQ(AudioComponentFindNext(first, &any), second);

  AudioComponentDescription exact{};
  // The description read back from a component must be narrow enough to find that component and no
  // other.
  ASSERT_EQ(AudioComponentGetDescription(second, &exact), noErr);
  EXPECT_EQ(AudioComponentFindNext(nullptr, &exact), second);
  EXPECT_EQ(AudioComponentCount(&exact), 1u);

  CFStringRef name = nullptr;
  ASSERT_EQ(AudioComponentCopyName(first, &name), noErr);
  EXPECT_EQ(text(name), "KV: Test Unit");
  // The copy call hands over a reference, which the caller has to release.
  CFRelease(name);
  UInt32 version = 0;
  ASSERT_EQ(AudioComponentGetVersion(first, &version), noErr);
  // The version packs major, minor and patch as 16, 8 and 8 bits, so 0x10000 is 1.0.0 and the
  // bundle's 0x10200 further down is 1.2.0.
  EXPECT_EQ(version, 0x10000u);
}

TEST(ComponentBundle, LoadsOnceAndOpensTheEffectItDescribes) {
  AudioComponent component = nullptr;
  ASSERT_EQ(KVAudioComponentLoadBundle(KV_TEST_GAIN_BUNDLE, &component), noErr);
  ASSERT_NE(component, nullptr);
  AudioComponent again = nullptr;
  // The same bundle under a slightly different path must give the component already registered,
  // not a second registration; the count of 1 below confirms it.
  ASSERT_EQ(KVAudioComponentLoadBundle(KV_TEST_GAIN_BUNDLE "/", &again), noErr);
  EXPECT_EQ(again, component);
  EXPECT_EQ(AudioComponentCount(&kBundleDescription), 1u);
  EXPECT_EQ(AudioComponentFindNext(nullptr, &kBundleDescription), component);

  CFStringRef name = nullptr;
  ASSERT_EQ(AudioComponentCopyName(component, &name), noErr);
  EXPECT_EQ(text(name), "KVTestGain");
  CFRelease(name);
  UInt32 version = 0;
  AudioComponentGetVersion(component, &version);
  EXPECT_EQ(version, 0x10200u);
  // The effect finds its own bundle by identifier.
  EXPECT_NE(CFBundleGetBundleWithIdentifier(CFSTR("org.kv.test.KVTestGain")), nullptr);

  // The unit goes through its whole life in order: create, set the gain, initialize, render,
  // dispose.
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
  ASSERT_EQ(AudioUnitSetParameter(unit, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0, 2.0f, 0), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  float left[16], right[16];
  for (int i = 0; i < 16; ++i) left[i] = right[i] = 0.25f;
  // The list refers to the two arrays, so the samples written above are the input and the rendered
  // result replaces them: 0.25 * 2 = 0.5, which a float holds exactly.
  StereoBufferList buffers(left, right, 16);
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{};
  ASSERT_EQ(AudioUnitRender(unit, &flags, &time, 0, 16, buffers.list()), noErr);
  EXPECT_EQ(left[15], 0.5f);
  EXPECT_EQ(right[0], 0.5f);
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

TEST(ComponentBundle, TheExecutableExportsOnlyItsEntry) {
  // The library has to be resident first, because RTLD_NOLOAD below returns a handle only for one
  // that is already loaded.
  ASSERT_EQ(KVAudioComponentLoadBundle(KV_TEST_GAIN_BUNDLE, nullptr), noErr);
  void* library = dlopen(KV_TEST_GAIN_BUNDLE "/Contents/Linux/KVTestGain.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(dlsym(library, "KVTestGainEntry"), nullptr);
  // These are mangled names of C++ members of AUBase and KVTestGain. A null result means that
  // neither the library nor anything it depends on exports them.
  EXPECT_EQ(dlsym(library, "_ZN6AUBase6LookupEs"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN10KVTestGain18ProcessBufferListsERjRK15AudioBufferListRS2_j"), nullptr);
  // Gives back only the reference that the dlopen above took.
  dlclose(library);
}

class BrokenBundles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that go on at the same time out of each other's folders; what
    // an earlier run with the same id left behind is removed next.
    root = fs::path(::testing::TempDir()) / ("kv_bundles_" + std::to_string(getpid()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A bundle whose executable is a link to the test component's.
  std::string makeBundle(const std::string& inName, const std::string& inComponents) {
    const fs::path bundle = root / (inName + ".component");
    fs::create_directories(bundle / "Contents/Linux");
    fs::create_symlink(fs::path(KV_TEST_GAIN_BUNDLE) / "Contents/Linux/KVTestGain.so",
                       bundle / "Contents/Linux" / (inName + ".so"));
    // The component list goes into the XML unescaped, so a case can pass a wrong shape on purpose.
    // The stream is a temporary and closes at the end of the statement, before the bundle is
    // loaded.
    std::ofstream(bundle / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>CFBundleIdentifier</key><string>org.kv.test." << inName << "</string>"
        << "<key>CFBundleExecutable</key><string>" << inName << "</string>"
        << "<key>AudioComponents</key>" << inComponents << "</dict></plist>\n";
    return bundle.string();
  }
  // Each entry has the subtype brkn, so a single description can count whatever slipped into the
  // registry.
  static std::string component(const std::string& inType, const std::string& inFactory) {
    return "<dict><key>type</key><string>" + inType +
           "</string><key>subtype</key><string>brkn</string><key>manufacturer</key><string>KVts"
           "</string><key>name</key><string>Broken</string><key>factoryFunction</key><string>" +
           inFactory + "</string></dict>";
  }
  fs::path root;
};

TEST_F(BrokenBundles, AreRefusedWithoutRegisteringAnything) {
  // Zero fields match anything, which leaves the subtype as the only condition.
  const AudioComponentDescription broken = {0, fourCharCode("brkn"), 0, 0, 0};
  struct Case {
    std::string name;
    std::string components;
    OSStatus expected;
  };
  // Each case breaks one thing: an entry symbol that does not exist, a type of five characters
  // where a code has four, a dictionary in place of the array, an array without entries, and a
  // good entry followed by a bad one. The last shows that a bundle is taken whole or not at all.
  const Case cases[] = {
      {"NoEntry", "<array>" + component("aufx", "NoSuchEntry") + "</array>", kAudioUnitErr_InvalidFile},
      {"LongType", "<array>" + component("aufxx", "KVTestGainEntry") + "</array>", kAudioUnitErr_InvalidFile},
      {"NotAnArray", component("aufx", "KVTestGainEntry"), kAudioUnitErr_InvalidFile},
      {"EmptyArray", "<array/>", kAudioUnitErr_InvalidFile},
      {"SecondBad", "<array>" + component("aufx", "KVTestGainEntry") + "<string>x</string></array>",
       kAudioUnitErr_InvalidFile},
  };
  for (const Case& c : cases) {
    AudioComponent first = nullptr;
    EXPECT_EQ(KVAudioComponentLoadBundle(makeBundle(c.name, c.components).c_str(), &first), c.expected) << c.name;
    EXPECT_EQ(first, nullptr);
  }
  EXPECT_EQ(AudioComponentCount(&broken), 0u);

  const std::string missingExecutable =
      makeBundle("Gone", "<array>" + component("aufx", "KVTestGainEntry") + "</array>");
  // The list is valid here and only the link to the executable is gone, so the error is a missing
  // file instead of an invalid one.
  fs::remove(fs::path(missingExecutable) / "Contents/Linux/Gone.so");
  EXPECT_EQ(KVAudioComponentLoadBundle(missingExecutable.c_str(), nullptr), kAudio_FileNotFoundError);
  EXPECT_EQ(KVAudioComponentLoadBundle((root / "Nowhere.component").c_str(), nullptr), kAudio_FileNotFoundError);
  EXPECT_EQ(AudioComponentCount(&broken), 0u);
}

}  // namespace
