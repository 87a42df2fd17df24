/*
 * Provides scratch folders, a child-process runner and generated audio for the host tests. The
 * runner sends the child's output to files in a TempDir of its own, waits for the exit, then reads
 * them back before that folder is removed. Setup failures in the helpers throw std::runtime_error,
 * while a program that fails is reported through its exit code.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sndfile.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvhost::test {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs a writable string, and path_ is taken only
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "kvhost-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessResult run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  TempDir capture;
  const auto out_path = capture / "out";
  const auto err_path = capture / "err";

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must not change or go away before execv.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips destructors; a normal exit path could let the child delete the capture folder
    // the parent still needs.
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
    setenv("KV_COMPONENT_PATH", KV_TEST_COMPONENTS_DIR, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ProcessResult result;
  // A child killed by a signal has no exit code and reports -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.peak_kilobytes = usage.ru_maxrss;
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  return result;
}

void write_sound_file(const std::filesystem::path& path, int format, int channels, int rate,
                      const std::vector<short>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("libsndfile refused to write " + path.string());
  // The count is in frames: 6 samples over 3 channels are 2.
  sf_writef_short(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
  sf_close(file);
}

AudioClip make_noise_clip(std::size_t channels, std::size_t frames, double rate, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  AudioClip clip;
  clip.sample_rate = rate;
  clip.channels.assign(channels, std::vector<float>(frames));
  // One generator runs on through the channels, so they differ, yet a seed repeats the same clip.
  for (auto& channel : clip.channels)
    for (auto& sample : channel) sample = noise(generator);
  return clip;
}

}  // namespace kvhost::test
