/*
 * Draws the bar over itself with a carriage return and ends the line once. Both finish and the
 * destructor go through end_line, which disables the bar, so a second call prints nothing.
 */
#include "progress_bar.h"

#include <algorithm>
#include <unistd.h>

namespace kvhost {
namespace {
constexpr int kBarWidth = 40;
}

ProgressBar::ProgressBar(std::FILE* stream, std::size_t total, bool enabled)
    : stream_(stream), total_(total), enabled_(enabled) {}

ProgressBar::~ProgressBar() {
  // An interrupted render leaves the bar where it stopped, but never mid-line before the error.
  end_line();
}

bool ProgressBar::wanted_for(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void ProgressBar::update(std::size_t done) {
  if (!enabled_) return;
  done = std::min(done, total_);
  // Both divisions round down: 505 of 1000 is 50 percent and fills 20 of 40 cells, and 100 percent
  // appears only when done reaches the total.
  int percent = total_ == 0 ? 100 : static_cast<int>(done * 100 / total_);
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  int filled = percent * kBarWidth / 100;
  std::fputs("\r[", stream_);
  for (int i = 0; i < kBarWidth; ++i) std::fputc(i < filled ? '#' : '.', stream_);
  std::fprintf(stream_, "] %3d%%", percent);
  std::fflush(stream_);
}

void ProgressBar::finish() {
  update(total_);
  end_line();
}

void ProgressBar::end_line() {
  if (!enabled_) return;
  if (shown_percent_ >= 0) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
  }
  enabled_ = false;
}

}  // namespace kvhost
