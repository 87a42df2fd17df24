#pragma once

#include <cstddef>
#include <cstdio>

namespace kvhost {

// A one-line progress bar redrawn in place ("[#####.....]  50%"); silent when disabled, so callers
// can report progress unconditionally. Redraws only when the shown percentage changes.
class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, std::size_t total, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(std::size_t done);
  void finish();

  // The bar is for people: enabled only when the stream is a terminal.
  static bool wanted_for(std::FILE* stream);

 private:
  void end_line();

  std::FILE* stream_;
  std::size_t total_;
  bool enabled_;
  int shown_percent_ = -1;
};

}  // namespace kvhost
