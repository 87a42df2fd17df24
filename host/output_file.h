#pragma once

#include <filesystem>

namespace kvhost {

// An output written under a temporary name beside its target and renamed over the target only on
// commit(), so a failed command never leaves a partial file behind.
class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The file to write into; it exists (empty) from construction on.
  const std::filesystem::path& temporary_path() const { return temporary_; }
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace kvhost
