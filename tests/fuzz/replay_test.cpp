// Every committed seed of a fuzz target and every input that once failed it, run through the
// target as a plain test, one test per file: what was mended stays mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The files under the target's input folders (KV_FUZZ_INPUTS, colon-separated), sorted.
std::vector<std::filesystem::path> input_files() {
  std::vector<std::filesystem::path> files;
  std::istringstream folders(KV_FUZZ_INPUTS);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<std::filesystem::path> {};

}  // namespace

TEST_P(FuzzReplay, RunsClean) {
  std::ifstream in(GetParam(), std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed check aborts with its reason; the file it failed on is this test's name.
  EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, ::testing::ValuesIn(input_files()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& info) {
                           std::string name =
                               info.param.parent_path().filename().string() + "_" + info.param.filename().string();
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });
