// kvhost run as a program against the test components: lookup, info, render, --set, presets,
// validate, and the rule that bad input gives one line on stderr, a non-zero exit and no output.
#include "cf_ref.h"
#include "preset_file.h"
#include "test_support.h"
#include "wav_file.h"

#include <AppKit/NSImage.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace kvhost;
using test::ProcessResult;
namespace fs = std::filesystem;

namespace {

const fs::path kComponents = KV_TEST_COMPONENTS_DIR;
constexpr std::size_t kEchoFrames = 64;  // the probe's echo delay
constexpr double kProbeTail = 0.01;      // the probe's tail time in seconds

ProcessResult run_kvhost(const std::vector<std::string>& arguments) {
  return test::run_program(KVHOST_PATH, arguments);
}

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The probe's output: the input plus Echo times the input 64 frames earlier, over the input and
// the tail that follows it.
AudioClip probe_reference(const AudioClip& input, float echo, std::size_t total_frames) {
  AudioClip expected;
  expected.sample_rate = input.sample_rate;
  for (const auto& in : input.channels) {
    auto at = [&](std::size_t n) { return n < in.size() ? in[n] : 0.0f; };
    std::vector<float> out(total_frames);
    for (std::size_t n = 0; n < total_frames; ++n)
      out[n] = at(n) + echo * (n >= kEchoFrames ? at(n - kEchoFrames) : 0.0f);
    expected.channels.push_back(out);
  }
  return expected;
}

AudioClip scaled(const AudioClip& input, float gain) {
  AudioClip out = input;
  for (auto& channel : out.channels)
    for (auto& sample : channel) sample *= gain;
  return out;
}

class KvhostTest : public ::testing::Test {
 protected:
  fs::path write_input(const std::string& name, std::size_t channels, std::size_t frames, double rate = 44100.0) {
    input = test::make_noise_clip(channels, frames, rate, 11);
    write_wav(dir / name, input);
    return dir / name;
  }

  // One line on stderr naming the program, a non-zero exit, and the folder as it was.
  void expect_clean_failure(const ProcessResult& result, const std::vector<std::string>& entries_before,
                            const std::string& context) {
    EXPECT_NE(result.exit_code, 0) << context;
    EXPECT_EQ(line_count(result.err), 1u) << context << ": " << result.err;
    EXPECT_EQ(result.err.rfind("kvhost: ", 0), 0u) << context << ": " << result.err;
    EXPECT_EQ(dir.entries(), entries_before) << context;
  }

  test::TempDir dir;
  AudioClip input;
};

}  // namespace

TEST_F(KvhostTest, EffectIsFoundByNameOnTheSearchPathAndByPath) {
  const auto by_name = run_kvhost({"info", "KVTestGain", "--json"});
  const auto by_path = run_kvhost({"info", (kComponents / "KVTestGain.component").string(), "--json"});
  ASSERT_EQ(by_name.exit_code, 0) << by_name.err;
  EXPECT_EQ(by_path.exit_code, 0) << by_path.err;
  EXPECT_EQ(by_name.out, by_path.out);

  const auto list = run_kvhost({"list"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  for (const char* name : {"KVTestGain", "KVHostProbe", "KVBrokenProbe"})
    EXPECT_NE(list.out.find(name), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("aufx tgan KVts  1.2.0"), std::string::npos) << list.out;
}

TEST_F(KvhostTest, InfoJsonDescribesParametersChannelsLatencyTailAndVersion) {
  const auto result = run_kvhost({"info", "KVTestGain", "--json"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto info = nlohmann::json::parse(result.out);
  const auto expected = nlohmann::json::parse(R"({
        "name": "KVTestGain", "version": "1.2.0",
        "parameters": [
            {"id": 0, "name": "Gain", "unit": "LinearGain", "min": 0, "max": 2, "default": 1, "value_strings": []},
            {"id": 1, "name": "Mode", "unit": "Indexed", "min": 0, "max": 2, "default": 0,
             "value_strings": ["Normal", "Invert", "Mute"]}],
        "channels": [[1, 1], [2, 2]], "latency": 0, "tail": 0})");
  EXPECT_EQ(info, expected) << info.dump(2);

  const auto probe = run_kvhost({"info", "KVHostProbe", "--json"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  EXPECT_EQ(nlohmann::json::parse(probe.out)["tail"], kProbeTail);

  const auto table = run_kvhost({"info", "KVTestGain"});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_NE(table.out.find("0 \"Normal\", 1 \"Invert\", 2 \"Mute\""), std::string::npos) << table.out;
}

TEST_F(KvhostTest, RenderMatchesTheEffectAcrossSlicesAndTail) {
  // The output is the input and the probe's 0.01 s tail rounded up to a whole frame, whatever
  // the slice size.
  struct Case {
    std::size_t channels;
    std::size_t frames;
    double rate;
    std::vector<std::string> options;
    float echo;
    std::size_t tail;
  };
  const Case cases[] = {
      {1, 3001, 44100.0, {"--block", "7"}, 0.5f, 441},
      {2, 2500, 22050.0, {"--block", "1000", "--set", "Echo=0.25"}, 0.25f, 221},  // 220.5 frames
      {2, 100, 8000.0, {"--block", "1", "--set", "0=1"}, 1.0f, 80},
      {1, 1300, 48000.0, {}, 0.5f, 480},  // default slice size
      {1, 1300, 48000.0, {"--block", "16384"}, 0.5f, 480},
  };
  for (const auto& c : cases) {
    const auto in = write_input("in.wav", c.channels, c.frames, c.rate);
    std::vector<std::string> arguments = {"render", "KVHostProbe", "-i", in.string(), "-o", (dir / "out.wav").string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = run_kvhost(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;  // no progress bar off a terminal

    const auto expected = probe_reference(input, c.echo, c.frames + c.tail);
    const auto out = read_wav(dir / "out.wav");
    EXPECT_EQ(out.sample_rate, c.rate);
    EXPECT_EQ(out.channels, expected.channels) << c.channels << " channels, " << c.options.size() << " options";

    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  }
}

TEST_F(KvhostTest, ACutShortInputRendersWhatItHoldsAndSaysSo) {
  const auto whole = write_input("whole.wav", 1, 3000);
  // 1000 mono float frames (4 bytes each) cut off the end.
  fs::copy_file(whole, dir / "cut.wav");
  fs::resize_file(dir / "cut.wav", fs::file_size(whole) - 4000);
  const auto result =
      run_kvhost({"render", "KVHostProbe", "-i", (dir / "cut.wav").string(), "-o", (dir / "out.wav").string()});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "kvhost: " + (dir / "cut.wav").string() +
                            " is cut short: read 2000 of the 3000 frames its header promises\n");
  input.channels[0].resize(2000);
  EXPECT_EQ(read_wav(dir / "out.wav").channels, probe_reference(input, 0.5f, 2000 + 441).channels);
}

TEST_F(KvhostTest, SetTakesNamesIdsAndValueStrings) {
  const auto in = write_input("in.wav", 2, 1000);
  struct Case {
    std::vector<std::string> sets;
    float gain;
  };
  const Case cases[] = {
      {{"Gain=0.5"}, 0.5f}, {{"0=1.5", "Mode=Invert"}, -1.5f},      {{"Mode=1", "Gain=2"}, -2.0f},
      {{"1=Mute"}, 0.0f},   {{"Mode=Invert", "Mode=Normal"}, 1.0f},  // the last one wins
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"render", "KVTestGain", "-i", in.string(), "-o", (dir / "out.wav").string()};
    for (const auto& set : c.sets) arguments.insert(arguments.end(), {"--set", set});
    const auto result = run_kvhost(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_wav(dir / "out.wav").channels, scaled(input, c.gain).channels) << c.sets.front();
  }
}

TEST_F(KvhostTest, PresetWrittenThenRenderedRoundTrips) {
  const auto in = write_input("in.wav", 1, 777);
  const auto first = (dir / "first.aupreset").string();
  auto made = run_kvhost({"preset", "KVTestGain", "--set", "Gain=0.25", "--set", "Mode=Invert", "-o", first});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::ifstream file(first);
  std::string head;
  std::getline(file, head);
  EXPECT_EQ(head.rfind("<?xml", 0), 0u) << head;

  auto rendered =
      run_kvhost({"render", "KVTestGain", "-i", in.string(), "-o", (dir / "out.wav").string(), "--preset", first});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  EXPECT_EQ(read_wav(dir / "out.wav").channels, scaled(input, -0.25f).channels);

  // A preset made from a preset plus --set: the --set values go on top.
  const auto second = (dir / "second.aupreset").string();
  made = run_kvhost({"preset", "KVTestGain", "--preset", first, "--set", "Gain=2", "-o", second});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  rendered =
      run_kvhost({"render", "KVTestGain", "-i", in.string(), "-o", (dir / "out.wav").string(), "--preset", second});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  EXPECT_EQ(read_wav(dir / "out.wav").channels, scaled(input, -2.0f).channels);
}

TEST_F(KvhostTest, BadInputGivesOneLineNonZeroExitAndNoOutput) {
  const auto in = write_input("in.wav", 1, 100).string();
  std::ofstream(dir / "garbage.wav") << "not a sound file";
  std::ofstream(dir / "garbage.aupreset") << "<?xml version=\"1.0\"?><plist><dict><key>x</key>";
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 4;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((dir / "quad.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const float frame[4] = {};
    sf_writef_float(file, frame, 1);
    sf_close(file);
  }
  ASSERT_EQ(run_kvhost({"preset", "KVHostProbe", "-o", (dir / "probe.aupreset").string()}).exit_code, 0);
  const auto before = dir.entries();
  const std::string out = (dir / "out.wav").string();
  const std::string preset_out = (dir / "out.aupreset").string();

  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"info"},
      {"info", "NoSuchEffect"},
      {"info", (dir / "Missing.component").string()},
      {"render", "KVTestGain", "-i", (dir / "missing.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", (dir / "garbage.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", (dir / "quad.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", in, "-o", out, "--bogus"},
      {"render", "KVTestGain", "-i", in},
      {"render", "KVTestGain", "-i", in, "-o", out, "--block", "0"},
      {"render", "KVTestGain", "-i", in, "-o", out, "--host-tempo", "fast"},
      {"render", "KVTestGain", "-i", in, "-o", out, "--set", "Volume=1"},
      {"render", "KVTestGain", "-i", in, "-o", out, "--set", "Mode=Loud"},
      {"render", "KVTestGain", "-i", in, "-o", out, "--set", "Gain=3"},
      {"render", "KVTestGain", "-i", in, "-o", out, "--set", "7=1"},
      {"render", "KVTestGain", "-i", in, "-o", out, "--preset", (dir / "missing.aupreset").string()},
      {"render", "KVTestGain", "-i", in, "-o", out, "--preset", (dir / "garbage.aupreset").string()},
      {"render", "KVTestGain", "-i", in, "-o", out, "--preset", (dir / "probe.aupreset").string()},
      {"render", "KVTestGain", "-i", in, "-o", (dir / "no" / "out.wav").string()},
      {"preset", "KVTestGain", "-o", preset_out, "--set", "Mode=Loud"},
      {"preset", "KVTestGain", "-o", preset_out, "--preset", (dir / "probe.aupreset").string()},
      {"preset", "KVTestGain"},
      {"validate"},
      {"snapshot", "KVTestGain", "-o", (dir / "view.png").string()},  // an effect without an editor
      {"snapshot", "Dorn"},
      {"snapshot", "Dorn", "-o", (dir / "no" / "view.png").string()},
      {"edit", "Dorn"},  // no display
      {"edit", "Dorn", "-i", in},
  };
  unsetenv("DISPLAY");
  for (const auto& arguments : cases) {
    std::string context;
    for (const auto& word : arguments) context += word + " ";
    expect_clean_failure(run_kvhost(arguments), before, context);
  }
}

TEST_F(KvhostTest, ARefusedPresetNamesWhatWasRefused) {
  const auto in = write_input("in.wav", 1, 100).string();
  const auto probe_preset = (dir / "probe.aupreset").string();
  ASSERT_EQ(run_kvhost({"preset", "KVHostProbe", "-o", probe_preset}).exit_code, 0);
  const auto foreign =
      run_kvhost({"render", "KVTestGain", "-i", in, "-o", (dir / "out.wav").string(), "--preset", probe_preset});
  EXPECT_EQ(foreign.err, "kvhost: KVTestGain refused the state in " + probe_preset +
                             " (error -10851): its 'subtype' is 'hprb', this effect's 'tgan'\n");

  // A sequencer effect's record cut to 100 bytes.
  const fs::path dorn = fs::path(KV_SUITE_COMPONENTS_DIR) / "Dorn.component";
  const auto dorn_preset = (dir / "dorn.aupreset").string();
  ASSERT_EQ(run_kvhost({"preset", dorn.string(), "-o", dorn_preset}).exit_code, 0);
  auto state = read_preset(dorn_preset);
  CFRef<CFMutableDictionaryRef> cut(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(state.get())));
  const std::vector<UInt8> short_record(100);
  CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, short_record.data(), 100));
  CFDictionarySetValue(cut.get(), CFSTR("kvl8_sequence_property_data_3"), data.get());
  write_preset(dorn_preset, cut.get());
  const auto refused =
      run_kvhost({"render", dorn.string(), "-i", in, "-o", (dir / "out.wav").string(), "--preset", dorn_preset});
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_NE(refused.err.find("(error -10851): 'kvl8_sequence_property_data_3' holds 100 bytes where the effect "
                             "saves 6020\n"),
            std::string::npos)
      << refused.err;
}

TEST_F(KvhostTest, SnapshotDrawsTheEditorOfTheEffectWithItsPresetToAPng) {
  const std::string preset = (dir / "demo.aupreset").string();
  ASSERT_EQ(run_kvhost({"preset", "Dorn", "--set", "Output Level=0.25", "-o", preset}).exit_code, 0);
  const auto png = dir / "view.png";
  const auto result = run_kvhost({"snapshot", "Dorn", "--preset", preset, "--set", "Tempo=90", "-o", png.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto image = NSImage::imageWithContentsOfFile(png.string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), NSMakeSize(1104, 880));  // the editor view's size
}

TEST_F(KvhostTest, ValidatePassesOnSoundComponents) {
  for (const char* name : {"KVTestGain", "KVHostProbe"}) {
    const auto result = run_kvhost({"validate", name});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAIL"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("PASS state round trip\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" checks, 0 failed\n"), std::string::npos) << result.out;
  }
}

TEST_F(KvhostTest, ValidateReportsEachFaultOfABrokenComponent) {
  const auto result = run_kvhost({"validate", "KVBrokenProbe"});
  EXPECT_NE(result.exit_code, 0);
  std::set<std::string> failed;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("FAIL ", 0) == 0) failed.insert(line.substr(5, line.find(':') - 5));
  const std::set<std::string> expected = {
      "parameter info and value strings",  // default outside the range
      "render mono in slices of 7",        // non-finite output
      "render stereo in slices of 7",
      "render every value of every indexed parameter at 192 kHz",
      "state round trip",  // restores nothing
      "short and oversized custom property data",
      "state of another component refused",
      "truncated state refused",
      "non-dictionary state refused",
  };
  EXPECT_EQ(failed, expected) << result.out;
  EXPECT_NE(result.out.find(" checks, 9 failed\n"), std::string::npos) << result.out;
  EXPECT_EQ(line_count(result.err), 1u) << result.err;
  EXPECT_NE(result.err.find("9 check(s) failed: parameter info"), std::string::npos) << result.err;
}

TEST_F(KvhostTest, ValidateCountsValueStringsAgainstAHugeRange) {
  const auto result = run_kvhost({"validate", "KVWideProbe"});
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.out.find("FAIL parameter info and value strings: parameter 0 has 1 value strings"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(" checks, 1 failed\n"), std::string::npos) << result.out;
}
