#pragma once

#include <filesystem>

namespace kvhost {

// An output written under a temporary name and put in place only on commit(), so a failed command
// never leaves a partial file behind. A symbolic link is followed and the file it names is
// replaced, the link kept. An existing target that is not a regular file (a device such as
// /dev/null, a FIFO) is never replaced: commit writes the finished file through to it. "-" is
// standard output, and a descriptor of this process named by path (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written through as it is open, so that a shell's `>>` appends.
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
  void create_temporary(const std::filesystem::path& directory);
  void write_through();

  std::filesystem::path target_;       // as the user named it, for messages
  std::filesystem::path destination_;  // the target with its symbolic links followed
  bool through_ = false;               // the destination is a device, a FIFO or a descriptor
  int descriptor_ = -1;                // the open descriptor the target names, if it names one
  std::filesystem::path temporary_;
  bool renamed_ = false;  // the temporary has become the destination
};

}  // namespace kvhost
