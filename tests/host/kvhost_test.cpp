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

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

using namespace kvhost;
using test::ProcessResult;
namespace fs = std::filesystem;

namespace {

// The directory comes from the build as a macro. Most tests name an effect and leave kvhost to
// search for it; this path is for naming a bundle outright.
const fs::path kComponents = KV_TEST_COMPONENTS_DIR;
constexpr std::size_t kEchoFrames = 64;  // the probe's echo delay
constexpr double kProbeTail = 0.01;      // the probe's tail time in seconds

// Nothing is asserted here: callers check exit_code themselves before they trust out or any file
// the run should have written.
ProcessResult run_kvhost(const std::vector<std::string>& arguments) {
  return test::run_program(KVHOST_PATH, arguments);
}

// Counts newline characters, so text whose last line is not terminated counts one less: an error
// message without its final newline gives 0 and fails a check for one line.
std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The probe's output: the input plus Echo times the input 64 frames earlier, over the input and
// the tail that follows it.
AudioClip probe_reference(const AudioClip& input, float echo, std::size_t total_frames) {
  // The tests compare against this clip with exact float equality, so the arithmetic here has to
  // round as the probe's does: one product, then one sum, in float.
  AudioClip expected;
  expected.sample_rate = input.sample_rate;
  for (const auto& in : input.channels) {
    // Frames past the end of the input read as silence. That lets the loop below run on into the
    // tail: with 3001 input frames, out[3001] is 0 plus echo times in[2937].
    auto at = [&](std::size_t n) { return n < in.size() ? in[n] : 0.0f; };
    std::vector<float> out(total_frames);
    // The first 64 frames have no echo yet and equal the input. From 64 frames past the input's
    // end the reference is zero, so a tail longer than the echo must be rendered as silence.
    for (std::size_t n = 0; n < total_frames; ++n)
      out[n] = at(n) + echo * (n >= kEchoFrames ? at(n - kEchoFrames) : 0.0f);
    expected.channels.push_back(out);
  }
  return expected;
}

// Works on a copy, so the fixture's input stays usable for the next comparison. A gain of 0 turns
// negative samples into -0.0, which still compares equal to 0.0.
AudioClip scaled(const AudioClip& input, float gain) {
  AudioClip out = input;
  for (auto& channel : out.channels)
    for (auto& sample : channel) sample *= gain;
  return out;
}

// GoogleTest builds a fresh fixture for each test, so every test starts with its own directory and
// an empty input clip, and files cannot leak from one test to the next.
class KvhostTest : public ::testing::Test {
 protected:
  // Also keeps the samples in the input member, from which the tests compute what they expect. A
  // second call replaces them, so compare against one input before writing the next.
  fs::path write_input(const std::string& name, std::size_t channels, std::size_t frames, double rate = 44100.0) {
    input = test::make_noise_clip(channels, frames, rate, 11);
    write_wav(dir / name, input);
    return dir / name;
  }

  // One line on stderr naming the program, a non-zero exit, and the folder as it was.
  void expect_clean_failure(const ProcessResult& result, const std::vector<std::string>& entries_before,
                            const std::string& context) {
    // The caller must take entries_before after it has written its own inputs and before the run.
    // A partial or temporary output left behind then shows up as an extra entry.
    EXPECT_NE(result.exit_code, 0) << context;
    EXPECT_EQ(line_count(result.err), 1u) << context << ": " << result.err;
    EXPECT_EQ(result.err.rfind("kvhost: ", 0), 0u) << context << ": " << result.err;
    EXPECT_EQ(dir.entries(), entries_before) << context;
  }

  test::TempDir dir;
  // The clip last written by write_input. Tests may trim it to match a file they have shortened.
  AudioClip input;
};

}  // namespace

TEST_F(KvhostTest, EffectIsFoundByNameOnTheSearchPathAndByPath) {
  const auto by_name = run_kvhost({"info", "KVTestGain", "--json"});
  const auto by_path = run_kvhost({"info", (kComponents / "KVTestGain.component").string(), "--json"});
  ASSERT_EQ(by_name.exit_code, 0) << by_name.err;
  EXPECT_EQ(by_path.exit_code, 0) << by_path.err;
  // Both ways of naming the effect must lead to the same component, so the two JSON texts are
  // compared byte for byte.
  EXPECT_EQ(by_name.out, by_path.out);

  const auto list = run_kvhost({"list"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  for (const char* name : {"KVTestGain", "KVHostProbe", "KVBrokenProbe"})
    EXPECT_NE(list.out.find(name), std::string::npos) << list.out;
  // Pins the line's spacing as well as its codes: one blank between type, subtype and
  // manufacturer, two before the version.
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
  // Comparing parsed values ignores key order, whitespace and whether a number is written 0 or
  // 0.0. The order of parameters, value strings and channel pairs still counts, and so does an
  // extra or missing key.
  EXPECT_EQ(info, expected) << info.dump(2);

  const auto probe = run_kvhost({"info", "KVHostProbe", "--json"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  EXPECT_EQ(nlohmann::json::parse(probe.out)["tail"], kProbeTail);

  // Without --json, an indexed parameter's strings are listed with the values they stand for,
  // counted from 0.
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
  // Slices of 7 and 1 are shorter than the 64-frame echo, so the delay must carry over many
  // slices. 2500 + 221 frames in slices of 1000 end in a partial slice, and 16384 is longer than
  // the whole 1780-frame output.
  const Case cases[] = {
      {1, 3001, 44100.0, {"--block", "7"}, 0.5f, 441},
      {2, 2500, 22050.0, {"--block", "1000", "--set", "Echo=0.25"}, 0.25f, 221},  // 220.5 frames
      {2, 100, 8000.0, {"--block", "1", "--set", "0=1"}, 1.0f, 80},
      {1, 1300, 48000.0, {}, 0.5f, 480},  // default slice size
      {1, 1300, 48000.0, {"--block", "16384"}, 0.5f, 480},
  };
  for (const auto& c : cases) {
    // Every case writes the same in.wav and replaces the input member, so the reference below
    // belongs to this case alone.
    const auto in = write_input("in.wav", c.channels, c.frames, c.rate);
    std::vector<std::string> arguments = {"render", "KVHostProbe", "-i", in.string(), "-o", (dir / "out.wav").string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = run_kvhost(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;  // no progress bar off a terminal

    const auto expected = probe_reference(input, c.echo, c.frames + c.tail);
    const auto out = read_wav(dir / "out.wav");
    EXPECT_EQ(out.sample_rate, c.rate);
    // Vector equality covers the channel count and the length as well as each sample, so one tail
    // frame too many or too few fails here.
    EXPECT_EQ(out.channels, expected.channels) << c.channels << " channels, " << c.options.size() << " options";

    // Opened with libsndfile directly, because the decoded samples alone do not tell how they were
    // stored. The zeroed SF_INFO matters: libsndfile expects format to be 0 when it opens a file
    // for reading.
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
  // Only the end of the file goes, so the header still promises 3000 frames while 2000 are left.
  fs::resize_file(dir / "cut.wav", fs::file_size(whole) - 4000);
  const auto result =
      run_kvhost({"render", "KVHostProbe", "-i", (dir / "cut.wav").string(), "-o", (dir / "out.wav").string()});
  // A short file is a warning and not a failure: the exit code stays 0 and the output is still
  // written.
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "kvhost: " + (dir / "cut.wav").string() +
                            " is cut short: read 2000 of the 3000 frames its header promises\n");
  // The tail must follow the last frame actually read. Echoes of frames 1936 to 1999 land in
  // frames 2000 to 2063, where the missing audio would have been.
  input.channels[0].resize(2000);
  EXPECT_EQ(read_wav(dir / "out.wav").channels, probe_reference(input, 0.5f, 2000 + 441).channels);
}

// A render holds one slice at a time, whatever the file's length: four minutes of audio (42 MB of
// samples, generated here) render within the memory that one second takes, give or take 16 MB.
TEST_F(KvhostTest, ARendersMemoryDoesNotGrowWithTheFile) {
  constexpr std::size_t kRate = 44100;
  // Writes the same second over and over, so this process never holds the long file's samples
  // either. The writer takes an array of channel pointers, and for mono the address of one pointer
  // serves as that array.
  auto write_seconds = [&](const std::string& name, std::size_t seconds) {
    const auto second = test::make_noise_clip(1, kRate, kRate, 3);
    const float* samples = second.channels[0].data();
    WavWriter writer(dir / name, kRate, 1);
    for (std::size_t s = 0; s < seconds; ++s) writer.write(&samples, kRate);
    writer.commit();
    return (dir / name).string();
  };
  const auto one =
      run_kvhost({"render", "KVHostProbe", "-i", write_seconds("one.wav", 1), "-o", (dir / "one-out.wav").string()});
  const auto four_minutes = run_kvhost(
      {"render", "KVHostProbe", "-i", write_seconds("long.wav", 240), "-o", (dir / "long-out.wav").string()});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  ASSERT_EQ(four_minutes.exit_code, 0) << four_minutes.err;
  // Taken from the header, so the long output is not loaded here. 240 × 44100 + 441 is 10584441
  // frames, which shows the long render ran to its end and its low memory use is not that of an
  // early stop.
  EXPECT_EQ(promised_frame_count(dir / "long-out.wav"), 240 * kRate + 441);
  std::printf("peak memory: %ld kB for 1 s, %ld kB for 240 s\n", one.peak_kilobytes, four_minutes.peak_kilobytes);
  // The allowance is 16384 kB, well below the 42 MB of samples, so a render that held the whole
  // input or output would exceed it.
  EXPECT_LT(four_minutes.peak_kilobytes, one.peak_kilobytes + 16 * 1024);
}

// "-o -" is standard output; /dev/stdout and /dev/fd/N are written as the shell opened them,
// through a pipe or appending.
TEST_F(KvhostTest, StandardOutputAndDescriptorsAreWrittenThrough) {
  const auto in = write_input("in.wav", 2, 3000).string();
  // An ordinary file render gives the reference. The other targets must decode to the same
  // samples; their bytes are not compared, so headers may differ.
  ASSERT_EQ(run_kvhost({"render", "KVHostProbe", "-i", in, "-o", (dir / "file.wav").string()}).exit_code, 0);
  const auto expected = read_wav(dir / "file.wav").channels;
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before read_wav opens it.
  auto decoded = [&](const std::string& bytes) {
    std::ofstream(dir / "decoded.wav", std::ios::binary) << bytes;
    return read_wav(dir / "decoded.wav").channels;
  };
  auto file_bytes = [&](const std::string& name) {
    std::ifstream file(dir / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  for (const char* target : {"-", "/dev/stdout"}) {
    const auto result = run_kvhost({"render", "KVHostProbe", "-i", in, "-o", target});
    ASSERT_EQ(result.exit_code, 0) << target << ": " << result.err;
    EXPECT_EQ(decoded(result.out), expected) << target;
  }
  // With sh -c, the first argument after the command text becomes $0, so "$0" is the kvhost path
  // handed over in the loop below.
  const std::string render = "\"$0\" render KVHostProbe -i " + in + " -o ";
  const std::string piped = render + "/dev/stdout | cat > " + (dir / "piped.wav").string();
  // The shell opens descriptor 3 on the file before kvhost starts, and kvhost knows it only as
  // /dev/fd/3.
  const std::string descriptor = render + "/dev/fd/3 3> " + (dir / "fd.wav").string();
  const std::string appended =
      "echo earlier > " + (dir / "app.wav").string() + " && " + render + "/dev/stdout >> " + (dir / "app.wav").string();
  for (const auto& command : {piped, descriptor, appended}) {
    const auto result = test::run_program("/bin/sh", {"-c", command, KVHOST_PATH});
    // In the piped command the shell reports the exit status of cat, not of kvhost. A render that
    // failed there is caught by decoding piped.wav below.
    ASSERT_EQ(result.exit_code, 0) << command << ": " << result.err;
  }
  EXPECT_EQ(decoded(file_bytes("piped.wav")), expected);
  EXPECT_EQ(decoded(file_bytes("fd.wav")), expected);
  const std::string app = file_bytes("app.wav");
  // The 8 bytes of "earlier" and its newline must survive: opening the target anew with truncation
  // would lose them. The sound file starts right after, hence substr(8).
  ASSERT_EQ(app.rfind("earlier\n", 0), 0u);
  EXPECT_EQ(decoded(app.substr(8)), expected);
}

TEST_F(KvhostTest, RatesOutsideWhatTheEffectsTakeAreNamed) {
  // The two ends of the range themselves are accepted.
  for (double rate : {1000.0, 1000000.0}) {
    const auto in = write_input("in.wav", 1, 100, rate);
    const auto result = run_kvhost({"render", "KVHostProbe", "-i", in.string(), "-o", (dir / "out.wav").string()});
    EXPECT_EQ(result.exit_code, 0) << rate << ": " << result.err;
  }
  const auto in = write_input("in.wav", 1, 100, 1.0);
  const auto result = run_kvhost({"render", "KVHostProbe", "-i", in.string(), "-o", (dir / "out.wav").string()});
  EXPECT_EQ(result.err, "kvhost: KVHostProbe takes sample rates from 1000 to 1000000 Hz, not 1 Hz\n");
}

TEST_F(KvhostTest, SetTakesNamesIdsAndValueStrings) {
  const auto in = write_input("in.wav", 2, 1000);
  struct Case {
    std::vector<std::string> sets;
    float gain;
  };
  // Mode counts its strings from 0, so Mode=1 is Invert and 1=Mute sets value 2. Invert flips the
  // sign of the gain: 0=1.5 with Mode=Invert gives -1.5.
  const Case cases[] = {
      {{"Gain=0.5"}, 0.5f}, {{"0=1.5", "Mode=Invert"}, -1.5f},      {{"Mode=1", "Gain=2"}, -2.0f},
      {{"1=Mute"}, 0.0f},   {{"Mode=Invert", "Mode=Normal"}, 1.0f},  // the last one wins
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"render", "KVTestGain", "-i", in.string(), "-o", (dir / "out.wav").string()};
    // Each assignment gets its own --set, in the order listed, which the case that sets Mode twice
    // depends on.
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
  // The preset has to be an XML property list. A binary one would load as well but would not start
  // this way.
  EXPECT_EQ(head.rfind("<?xml", 0), 0u) << head;

  auto rendered =
      run_kvhost({"render", "KVTestGain", "-i", in.string(), "-o", (dir / "out.wav").string(), "--preset", first});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  // The gain of 0.25 and the inversion both come from the preset, as this render has no --set:
  // 0.25 × -1 is -0.25.
  EXPECT_EQ(read_wav(dir / "out.wav").channels, scaled(input, -0.25f).channels);

  // A preset made from a preset plus --set: the --set values go on top.
  const auto second = (dir / "second.aupreset").string();
  made = run_kvhost({"preset", "KVTestGain", "--preset", first, "--set", "Gain=2", "-o", second});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  rendered =
      run_kvhost({"render", "KVTestGain", "-i", in.string(), "-o", (dir / "out.wav").string(), "--preset", second});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  // Gain=2 replaces the stored 0.25 while Mode=Invert stays from the first preset, so the result
  // is -2. A result of 2 would mean the preset was dropped, and -0.25 that --set was.
  EXPECT_EQ(read_wav(dir / "out.wav").channels, scaled(input, -2.0f).channels);
}

TEST_F(KvhostTest, BadInputGivesOneLineNonZeroExitAndNoOutput) {
  const auto in = write_input("in.wav", 1, 100).string();
  std::ofstream(dir / "garbage.wav") << "not a sound file";
  std::ofstream(dir / "garbage.aupreset") << "<?xml version=\"1.0\"?><plist><dict><key>x</key>";
  test::write_sound_file(dir / "quad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, 44100, {0, 0, 0, 0});
  // A well-formed preset that belongs to another effect, for the cases where KVTestGain must
  // refuse it.
  ASSERT_EQ(run_kvhost({"preset", "KVHostProbe", "-o", (dir / "probe.aupreset").string()}).exit_code, 0);
  // Rates just outside and far outside the accepted range. The name carries the rate as a whole
  // number, so 1e7 becomes rate10000000.wav, as the cases below spell it.
  for (double rate : {1.0, 999.0, 1000001.0, 1e7})
    write_wav(dir / ("rate" + std::to_string(int(rate)) + ".wav"), test::make_noise_clip(1, 10, rate, 2));
  fs::copy_file(in, dir / "cut-header.wav");
  // The 100 mono float frames take 400 bytes, so this cut removes all samples and then bites into
  // the header.
  fs::resize_file(dir / "cut-header.wav", fs::file_size(in) - 400 - 2);  // two bytes of the data chunk's size
  // The value is 1e-30001, far below what a double can hold, written in over 30000 characters.
  // With e99999 appended it becomes 1e69998, far above. Both must be refused without trouble from
  // the length of the text.
  const std::string long_number = "0." + std::string(30000, '0') + "1";
  // Taken once all inputs exist. Any file added after this point counts as output from a run that
  // should have failed.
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
      {"render", "KVTestGain", "-i", in, "-o", out, "--host-tempo", long_number},
      {"render", "KVTestGain", "-i", in, "-o", out, "--set", "Gain=" + long_number + "e99999"},
      {"render", "KVTestGain", "-i", (dir / "rate1.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", (dir / "rate999.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", (dir / "rate1000001.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", (dir / "rate10000000.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", (dir / "cut-header.wav").string(), "-o", out},
      {"render", "KVTestGain", "-i", in, "-o", "/proc/version"},
      {"render", "KVTestGain", "-i", in, "-o", "/dev/fd/9"},  // not open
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
  // Makes the edit cases fail for want of a display even on a desktop. The variable stays unset
  // for the rest of this process, so tests that run later in it have no display either.
  unsetenv("DISPLAY");
  for (const auto& arguments : cases) {
    std::string context;
    for (const auto& word : arguments) context += word + " ";
    // All cases share the one listing, so a file left behind by one case fails the cases after it
    // too; the first failure reported is the one to look at.
    expect_clean_failure(run_kvhost(arguments), before, context);
  }
}

TEST_F(KvhostTest, ARefusedPresetNamesWhatWasRefused) {
  const auto in = write_input("in.wav", 1, 100).string();
  const auto probe_preset = (dir / "probe.aupreset").string();
  ASSERT_EQ(run_kvhost({"preset", "KVHostProbe", "-o", probe_preset}).exit_code, 0);
  const auto foreign =
      run_kvhost({"render", "KVTestGain", "-i", in, "-o", (dir / "out.wav").string(), "--preset", probe_preset});
  // The whole of stderr is compared: the message must name the preset file, the error code, and
  // the key that differs with both its values.
  EXPECT_EQ(foreign.err, "kvhost: KVTestGain refused the state in " + probe_preset +
                             " (error -10851): its 'subtype' is 'hprb', this effect's 'tgan'\n");

  // A sequencer effect's record cut to 100 bytes.
  const fs::path dorn = fs::path(KV_SUITE_COMPONENTS_DIR) / "Dorn.component";
  const auto dorn_preset = (dir / "dorn.aupreset").string();
  ASSERT_EQ(run_kvhost({"preset", dorn.string(), "-o", dorn_preset}).exit_code, 0);
  auto state = read_preset(dorn_preset);
  // The dictionary is copied because only a mutable one can have an entry replaced. The copy and
  // the data below come from Create functions, so CFRef holds them and releases them.
  CFRef<CFMutableDictionaryRef> cut(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(state.get())));
  const std::vector<UInt8> short_record(100);
  CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, short_record.data(), 100));
  // Replaces this one entry and leaves the rest of the state as saved, so the refusal can only be
  // about the record's length.
  CFDictionarySetValue(cut.get(), CFSTR("kvl8_sequence_property_data_3"), data.get());
  write_preset(dorn_preset, cut.get());
  const auto refused =
      run_kvhost({"render", dorn.string(), "-i", in, "-o", (dir / "out.wav").string(), "--preset", dorn_preset});
  EXPECT_NE(refused.exit_code, 0);
  // Searches for the end of the message only. The closing newline in the pattern makes sure
  // nothing follows the saved size on that line.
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
  // Reading the file back through NSImage shows that it decodes as an image. The assertion stops
  // the test before a null image is used below.
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), NSMakeSize(1104, 880));  // the editor view's size
}

// Each column of the table is wider than its widest value: VixV2's LFO Rate minimum, 0.00333333,
// once ran into its maximum.
TEST_F(KvhostTest, InfoTableKeepsEveryColumnApart) {
  const fs::path vix = fs::path(KV_SUITE_COMPONENTS_DIR) / "VixV2.component";
  if (!fs::exists(vix)) GTEST_SKIP() << "VixV2 is not built";
  // The JSON serves as the reference for the table, so the test needs no list of VixV2's
  // parameters.
  const auto json = run_kvhost({"info", vix.string(), "--json"});
  const auto table = run_kvhost({"info", vix.string()});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  const auto parameters = nlohmann::json::parse(json.out)["parameters"];
  std::istringstream lines(table.out);
  std::string line;
  // Skips everything up to and including the header row, which leaves the stream at the first
  // parameter. The loop below then needs the table's rows in the same order as the JSON.
  while (std::getline(lines, line) && line.rfind("ID ", 0) != 0) {
  }
  for (const auto& parameter : parameters) {
    ASSERT_TRUE(std::getline(lines, line));
    // Fields are set apart by two blanks or more; a name holds single blanks only.
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < line.size();) {
      // A row such as "0  LFO Rate  Hz" splits into "0", "LFO Rate" and "Hz". When no gap is left,
      // substr takes the rest of the line and at moves to its end, which stops the loop.
      const std::size_t gap = line.find("  ", at);
      fields.push_back(line.substr(at, gap - at));
      at = gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
    }
    // Two columns that touch, or have a single blank between them, merge into one field, so the
    // count falls short here.
    ASSERT_GE(fields.size(), 6u) << line;
    EXPECT_EQ(fields[0], std::to_string(parameter["id"].get<int>())) << line;
    EXPECT_EQ(fields[1], parameter["name"]) << line;
    for (std::size_t column = 3; column < 6; ++column) {
      const char* key = column == 3 ? "min" : column == 4 ? "max" : "default";
      // The table prints rounded numbers, so the tolerance is relative: about 3.3e-8 for
      // 0.00333333. An expected 0 must match exactly, and fabs keeps the tolerance positive for
      // negative limits.
      EXPECT_NEAR(std::stod(fields[column]), parameter[key].get<double>(),
                  1e-5 * std::fabs(parameter[key].get<double>()))
          << key << " in " << line;
    }
  }
}

TEST_F(KvhostTest, ValidatePassesOnSoundComponents) {
  for (const char* name : {"KVTestGain", "KVHostProbe"}) {
    const auto result = run_kvhost({"validate", name});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAIL"), std::string::npos) << result.out;
    // The absence of FAIL would also hold for a run that checked nothing, so one check is required
    // to have passed by name.
    EXPECT_NE(result.out.find("PASS state round trip\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" checks, 0 failed\n"), std::string::npos) << result.out;
  }
}

TEST_F(KvhostTest, ValidateReportsEachFaultOfABrokenComponent) {
  const auto result = run_kvhost({"validate", "KVBrokenProbe"});
  EXPECT_NE(result.exit_code, 0);
  std::set<std::string> failed;
  std::istringstream lines(result.out);
  // Keeps the check's name, from after "FAIL " up to the colon. In "FAIL state round trip: ..."
  // the colon is at index 21, so 16 characters are taken.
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
  // Comparing whole sets catches a fault that goes unreported as well as a check that fails
  // without cause. A set hides repeats, so the count of 9 on the next line also rules out a check
  // reported twice.
  EXPECT_EQ(failed, expected) << result.out;
  EXPECT_NE(result.out.find(" checks, 9 failed\n"), std::string::npos) << result.out;
  // The report goes to standard output even when checks fail; stderr still gets just one line,
  // which sums up the failures.
  EXPECT_EQ(line_count(result.err), 1u) << result.err;
  EXPECT_NE(result.err.find("9 check(s) failed: parameter info"), std::string::npos) << result.err;
}

TEST_F(KvhostTest, ValidateCountsValueStringsAgainstAHugeRange) {
  const auto result = run_kvhost({"validate", "KVWideProbe"});
  EXPECT_NE(result.exit_code, 0);
  // The check must compare the number of strings with the size of the range by arithmetic: asking
  // for a string for each value of a huge range would not finish in reasonable time.
  EXPECT_NE(result.out.find("FAIL parameter info and value strings: parameter 0 has 1 value strings"),
            std::string::npos)
      << result.out;
  // The other checks must cope with the huge range and pass, leaving this the only failure.
  EXPECT_NE(result.out.find(" checks, 1 failed\n"), std::string::npos) << result.out;
}
