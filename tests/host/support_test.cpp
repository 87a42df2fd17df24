// Command-line parsing, WAV files, atomic outputs, the demo signal and kvsignal.
#include "command_line.h"
#include "demo_signal.h"
#include "host_error.h"
#include "output_file.h"
#include "test_support.h"
#include "wav_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace kvhost;
using kvhost::test::TempDir;

namespace {

// One option of each kind. The tests below rely on the differences: a Value may appear once, a
// Flag refuses a value, and a Repeated option collects its values in the order given.
const std::vector<OptionSpec> kRenderOptions = {
    {"-o", OptionSpec::Kind::Value},
    {"--json", OptionSpec::Kind::Flag},
    {"--set", OptionSpec::Kind::Repeated},
};

// Malformed words make the constructor throw HostError, so calling this is itself the test of
// acceptance. "render" is the prefix that error messages must carry, and EFFECT is the single
// positional, neither optional nor repeatable.
CommandLine parse(const std::vector<std::string>& words) {
  return CommandLine("render", words, kRenderOptions, {"EFFECT"});
}

}  // namespace

TEST(CommandLine, SplitsPositionalsFlagsValuesAndRepeats) {
  // Options may stand before, between or after positionals. In "--set=B=two" only the first equals
  // sign parts option from value, so the value keeps its own: "B=two".
  auto line = parse({"--set", "A=1", "Gain", "-o", "out.wav", "--json", "--set=B=two"});
  EXPECT_EQ(line.positional(0), "Gain");
  EXPECT_EQ(line.value("-o"), "out.wav");
  EXPECT_TRUE(line.has("--json"));
  // Asking for an option that is not in the table is no error: has() answers false and value()
  // answers nullopt.
  EXPECT_FALSE(line.has("--other"));
  EXPECT_EQ(line.values("--set"), (std::vector<std::string>{"A=1", "B=two"}));
  EXPECT_EQ(line.value("--missing"), std::nullopt);
}

TEST(CommandLine, RefusesMalformedWordsWithTheCommandNamed) {
  const std::vector<std::vector<std::string>> bad = {
      {"Gain", "--bogus"},             // unknown option
      {"Gain", "-o"},                  // value missing
      {"Gain", "-o", "a", "-o", "b"},  // single value twice
      {"Gain", "--json=yes"},          // a flag with a value
      {},                              // EFFECT missing
      {"Gain", "extra"},               // one positional too many
  };
  for (const auto& words : bad) {
    try {
      parse(words);
      // ADD_FAILURE records the failure without leaving the loop, so one accepted case does not
      // hide the others.
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(words);
    } catch (const HostError& error) {
      // rfind with position 0 can match only at the start, which makes this a prefix check.
      EXPECT_EQ(std::string(error.what()).rfind("render: ", 0), 0u) << error.what();
    }
  }
}

TEST(CommandLine, NumbersMustBeWhollyNumbersInRange) {
  // Blanks around the number are allowed and the limits are 1 to 4096; the list below tries 0 and
  // 4097, the nearest values outside.
  EXPECT_EQ(parse_count("512", "--block", 1, 4096), 512u);
  EXPECT_EQ(parse_count(" 512\t", "--block", 1, 4096), 512u);
  // The last text is larger than 64 bits can hold (about 1.8e19). It must be refused, not wrapped
  // round to a count that happens to lie in range.
  for (const char* text : {"", " ", "0", "4097", "-3", "12x", "1e3", "0x10", "99999999999999999999"})
    EXPECT_THROW(parse_count(text, "--block", 1, 4096), HostError) << text;
  EXPECT_DOUBLE_EQ(parse_positive("120.5", "--host-tempo"), 120.5);
  EXPECT_DOUBLE_EQ(parse_positive(" 12 ", "--host-tempo"), 12.0);
  // "1e-999" is well formed but underflows to zero, which is not positive; "1e999" overflows.
  // "0x10" is here because strtod-like readers would accept it as 16.
  for (const char* text : {"", "0", "-1", "nan", "inf", "0x10", "1e-999", "1e999", "1 2"})
    EXPECT_THROW(parse_positive(text, "--host-tempo"), HostError) << text;
}

TEST(CommandLine, DecimalsAreReadWholeAtAnyLength) {
  // Digits on one side of the point are enough, and a sign or leading zeros do no harm.
  for (const char* text : {"5.", ".5", "+1", "-1E+3", "007", "1e-3"})
    EXPECT_TRUE(parse_decimal(text).has_value()) << text;
  // A mantissa needs a digit, an exponent needs a digit, and there is one point and one exponent
  // at most. The last text is a digit outside ASCII, which does not count as one.
  for (const char* text : {".", "+", "-", "e3", "1e", "1e+", "+-1", "1..2", "1.2.3", "1e3.5", "1e3e3", "١"})
    EXPECT_EQ(parse_decimal(text), std::nullopt) << text;
  // Far past the 30,000 characters at which a backtracking matcher ran out of stack.
  const std::string zeros(120000, '0');
  EXPECT_EQ(parse_decimal(zeros + "120." + zeros), 120.0);
  EXPECT_EQ(parse_decimal("0." + zeros + "1"), 0.0);  // underflows, as 1e-999 does
  // Overflow is refused while the underflow above gives zero: a 1 with 120,000 zeros is far beyond
  // the largest double, about 1.8e308.
  EXPECT_EQ(parse_decimal("1" + zeros), std::nullopt);
  // The stray letter comes after 120,001 valid characters, so a reader that stops early would miss
  // it.
  EXPECT_EQ(parse_decimal(zeros + "1x"), std::nullopt);
  // Leading zeros in the exponent count for nothing, however many: this is 1e1.
  EXPECT_EQ(parse_decimal("1e" + zeros + "1"), 10.0);
}

TEST(OutputFile, TargetAppearsOnlyOnCommit) {
  TempDir dir;
  const auto target = dir / "out.txt";
  {
    // Goes out of scope without commit(), so its destructor has to remove the temporary file.
    OutputFile abandoned(target);
    std::ofstream(abandoned.temporary_path()) << "partial";
    // The temporary belongs in the target's own folder, because a rename cannot cross file
    // systems.
    EXPECT_EQ(abandoned.temporary_path().parent_path(), dir.path());
  }
  EXPECT_TRUE(dir.entries().empty());

  std::ofstream(target) << "old";
  {
    OutputFile output(target);
    std::ofstream(output.temporary_path()) << "new";
    output.commit();
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.txt"});
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
}

namespace {

// Gives the first line without its newline, or an empty string if the file cannot be opened. On a
// FIFO it blocks until a writer opens the other end.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// Follows the order a caller must keep: construct, fill the temporary, commit. The unnamed stream
// is destroyed at the end of its statement, so the text is flushed and the file closed before
// commit() runs.
void write_output(const std::filesystem::path& target, const std::string& text) {
  OutputFile output(target);
  std::ofstream(output.temporary_path()) << text;
  output.commit();
}

}  // namespace

TEST(OutputFile, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  std::ofstream(dir / "sub" / "real.txt") << "old";
  struct Case {
    const char* link;
    const char* names;  // as stored in the link: relative to the link's folder
    std::filesystem::path file;
  };
  // The order matters: "chain" points at "link", which the first pass of the loop creates.
  const Case cases[] = {
      {"link", "sub/real.txt", dir / "sub" / "real.txt"},
      {"absolute", "", dir / "sub" / "real.txt"},
      {"chain", "link", dir / "sub" / "real.txt"},
      {"dangling", "sub/new.txt", dir / "sub" / "new.txt"},  // writes the file the link names
  };
  for (const auto& c : cases) {
    // An empty name stands for a link that stores the full path of the file instead of a relative
    // one.
    std::filesystem::create_symlink(*c.names ? std::filesystem::path(c.names) : c.file, dir / c.link);
    // The text written is the link's own name, so three cases sharing real.txt cannot pass on what
    // an earlier one left there.
    write_output(dir / c.link, c.link);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / c.link)) << c.link;
    EXPECT_EQ(read_text(c.file), c.link);
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"absolute", "chain", "dangling", "link", "sub"}));
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "sub"))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"new.txt", "real.txt"}));  // no temporary left

  // A link to itself never leads to a file, and the constructor already reports it, before any
  // output is produced.
  std::filesystem::create_symlink("loop", dir / "loop");
  EXPECT_THROW(OutputFile(dir / "loop"), HostError);
}

TEST(OutputFile, ADeviceOrAFifoIsWrittenThroughAndKept) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", dir / "to-fifo");
  for (const char* name : {"fifo", "to-fifo"}) {
    std::string heard;
    // Opening a FIFO for writing normally waits for a reader, so the reader needs a thread of its
    // own; without it the write could hang the test.
    std::thread reader([&] { heard = read_text(dir / "fifo"); });
    write_output(dir / name, std::string("through ") + name);
    // The join must come before heard is read, since the other thread writes it.
    reader.join();
    EXPECT_EQ(heard, std::string("through ") + name);
    // Had commit() renamed a temporary over the target, a regular file would stand here.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "to-fifo"}));

  write_wav("/dev/null", test::make_noise_clip(1, 100, 44100, 3));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(OutputFile, ANameOfAnyLengthAFolderTakesIsWritten) {
  // With 247 characters the longer temporary name just fits, 247 + 8 = 255. From 248 on it would
  // not (248 + 8 = 256), so the temporary cannot simply extend the target's name.
  TempDir dir;
  // The temporary name adds 8 characters; the file systems take 255.
  for (std::size_t length : {247, 248, 250, 255}) {
    const std::string name(length, 'n');
    write_output(dir / name, "long");
    EXPECT_EQ(read_text(dir / name), "long") << length;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name}) << length;
    std::filesystem::remove(dir / name);
  }
  // Constructed outside EXPECT_THROW on purpose: a name of 256 characters gets through the
  // constructor and fails at commit().
  OutputFile too_long(dir / std::string(256, 'n'));
  EXPECT_THROW(too_long.commit(), HostError);
}

// A descriptor named by path is written as it is open: a file opened to append keeps what it held.
TEST(OutputFile, ADescriptorOfTheProcessIsWrittenAsItIsOpen) {
  TempDir dir;
  std::ofstream(dir / "log.txt") << "earlier\n";
  const int descriptor = open((dir / "log.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(descriptor, 0);
  const std::string number = std::to_string(descriptor);
  // This write must leave the descriptor open, because the next one goes through the same number
  // by its other path.
  write_output("/dev/fd/" + number, "through dev\n");
  write_output("/proc/self/fd/" + number, "through proc\n");
  close(descriptor);
  std::ifstream in(dir / "log.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "earlier\nthrough dev\nthrough proc\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"log.txt"});

  const int reading = open((dir / "log.txt").c_str(), O_RDONLY);
  ASSERT_GE(reading, 0);
  // A descriptor open only for reading is refused at construction, not at the first write.
  EXPECT_THROW(OutputFile("/dev/fd/" + std::to_string(reading)), HostError);
  close(reading);
  // Depends on the number staying free: a file opened after close() could be given the same one.
  EXPECT_THROW(OutputFile("/dev/fd/" + std::to_string(reading)), HostError);  // closed
}

TEST(OutputFile, AFolderThatTakesNoNewFileIsNamed) {
  try {
    // The constructor itself must fail, so a caller learns of an unusable folder before doing any
    // work. The message names both the target and the folder, since the target exists and the
    // system's "No such file" alone would mislead.
    OutputFile("/proc/version");
    ADD_FAILURE() << "a file created in /proc";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write /proc/version: cannot create a file in /proc (No such file or directory)");
  }
}

TEST(OutputFile, AFolderIsNoTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  EXPECT_THROW(OutputFile(dir / "folder"), HostError);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder"});
}

TEST(WavFile, FloatRoundTripKeepsSamplesRateAndChannels) {
  TempDir dir;
  for (std::size_t channels : {1u, 2u}) {
    auto clip = test::make_noise_clip(channels, 10001, 48000.0, 7);
    clip.channels[0][5] = 1.75f;  // float WAV keeps values beyond full scale
    write_wav(dir / "clip.wav", clip);
    auto back = read_wav(dir / "clip.wav");
    EXPECT_EQ(back.sample_rate, 48000.0);
    // Compared exactly: float samples are stored as they are, with no rounding to an integer
    // format.
    EXPECT_EQ(back.channels, clip.channels);
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.wav"});
}

TEST(WavFile, RefusesMissingGarbageAndMultichannelFiles) {
  TempDir dir;
  EXPECT_THROW(read_wav(dir / "missing.wav"), HostError);

  std::ofstream(dir / "garbage.wav") << "RIFF\x10\0\0\0WAVEjunk";
  EXPECT_THROW(read_wav(dir / "garbage.wav"), HostError);

  // Three samples over three channels make one frame, so the file is valid and only its channel
  // count can be the reason for refusal.
  test::write_sound_file(dir / "three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, {1, 2, 3});
  try {
    read_wav(dir / "three.wav");
    ADD_FAILURE() << "three channels accepted";
  } catch (const HostError& error) {
    EXPECT_NE(std::string(error.what()).find("3 channels"), std::string::npos) << error.what();
  }
}

TEST(WavFile, ACutShortFileReadsWhatItHoldsAndItsHeaderTellsWhatWasPromised) {
  TempDir dir;
  write_wav(dir / "whole.wav", test::make_noise_clip(2, 10001, 44100, 5));
  EXPECT_EQ(promised_frame_count(dir / "whole.wav"), 10001u);

  // 100 stereo float frames (8 bytes each) cut off the end.
  std::filesystem::copy_file(dir / "whole.wav", dir / "cut.wav");
  std::filesystem::resize_file(dir / "cut.wav", std::filesystem::file_size(dir / "whole.wav") - 800);
  // 10001 - 100 = 9901 frames remain. The cut leaves the header alone, so it still promises 10001.
  EXPECT_EQ(read_wav(dir / "cut.wav").frame_count(), 9901u);
  EXPECT_EQ(promised_frame_count(dir / "cut.wav"), 10001u);

  // Headers that promise nothing: another format, garbage, a header cut before the data chunk.
  test::write_sound_file(dir / "clip.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, {1});
  std::ofstream(dir / "garbage.wav") << "RIFF\x10\0\0\0WAVEjunk";
  std::filesystem::copy_file(dir / "whole.wav", dir / "header.wav");
  std::filesystem::resize_file(dir / "header.wav", 30);
  // Unlike read_wav, which throws, promised_frame_count answers nullopt even for a file that does
  // not exist.
  for (const char* name : {"clip.aiff", "garbage.wav", "header.wav", "missing.wav"})
    EXPECT_EQ(promised_frame_count(dir / name), std::nullopt) << name;
}

// libsndfile takes a data chunk whose size is cut off as an empty one.
TEST(WavFile, AFileCutInsideItsDataChunksHeaderIsRefused) {
  TempDir dir;
  test::write_sound_file(dir / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, std::vector<short>(1000, 100));
  std::ifstream in(dir / "whole.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  // The chunk header is 8 bytes, a 4-byte tag and a 4-byte size; the cuts keep 1 to 7 of them.
  for (std::size_t cut = data + 1; cut < data + 8; ++cut) {
    // Each pass starts from the whole file again, as growing a shortened one would fill it with
    // zeros.
    std::filesystem::copy_file(dir / "whole.wav", dir / "cut.wav", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(dir / "cut.wav", cut);
    EXPECT_THROW(read_wav(dir / "cut.wav"), HostError) << cut << " bytes";
  }
  // The last pass left 7 header bytes, so this adds one zero byte. It equals the byte that was
  // cut: the size is 1000 frames of 2 bytes, 2000, whose highest little-endian byte is zero.
  std::filesystem::resize_file(dir / "cut.wav", data + 8);
  EXPECT_EQ(read_wav(dir / "cut.wav").frame_count(), 0u);  // a whole header: cut short, not broken
  EXPECT_EQ(promised_frame_count(dir / "cut.wav"), 1000u);
}

TEST(WavFile, WriteIntoMissingFolderFailsCleanly) {
  TempDir dir;
  EXPECT_THROW(write_wav(dir / "no" / "such.wav", test::make_noise_clip(1, 10, 44100, 1)), HostError);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(DemoSignal, DeterministicBoundedWithHitsOnTheBeats) {
  const double rate = 8000.0;
  auto clip = make_demo_signal(2.0, rate, 2);
  ASSERT_EQ(clip.channel_count(), 2u);
  ASSERT_EQ(clip.frame_count(), 16000u);
  EXPECT_EQ(clip.channels, make_demo_signal(2.0, rate, 2).channels);
  EXPECT_NE(clip.channels[0], clip.channels[1]);
  for (const auto& channel : clip.channels)
    for (float sample : channel) ASSERT_LT(std::fabs(sample), 0.9f);

  // The 50 ms after each beat at 120 BPM hold more energy than the 50 ms before it.
  auto energy = [&](double from) {
    double sum = 0.0;
    for (std::size_t i = 0; i < 400; ++i)
      sum += std::pow(clip.channels[0][static_cast<std::size_t>(from * rate) + i], 2.0);
    return sum;
  };
  // At 120 BPM a beat falls every 0.5 s. Beat 0 is left out because no signal precedes it.
  for (double beat : {0.5, 1.0, 1.5}) EXPECT_GT(energy(beat), 1.5 * energy(beat - 0.05)) << beat;
}

TEST(Kvsignal, WritesTheDefaultSignalOrFailsWithOneLine) {
  TempDir dir;
  // No --channels here, so the two channels below are the default; 0.5 s at 22050 Hz gives 11025
  // frames.
  auto ok = test::run_program(KVSIGNAL_PATH, {(dir / "demo.wav").string(), "--seconds", "0.5", "--rate", "22050"});
  ASSERT_EQ(ok.exit_code, 0) << ok.err;
  auto clip = read_wav(dir / "demo.wav");
  EXPECT_EQ(clip.sample_rate, 22050.0);
  EXPECT_EQ(clip.channel_count(), 2u);
  EXPECT_EQ(clip.frame_count(), 11025u);

  auto bad = test::run_program(KVSIGNAL_PATH, {(dir / "bad.wav").string(), "--channels", "3"});
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
  EXPECT_EQ(bad.err.rfind("kvsignal: ", 0), 0u) << bad.err;
  // The refused run must not leave bad.wav or a temporary behind.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"demo.wav"});
}
