#include "output_file.h"

#include "host_error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kvhost {
namespace {

// The temporary being written, so that an interrupted command (Ctrl-C, kill) leaves no file
// behind either. The commands write one output at a time.
char g_pending_path[4096];
volatile std::sig_atomic_t g_pending = 0;

extern "C" void remove_pending_and_reraise(int signal_number) {
  if (g_pending) unlink(g_pending_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void watch_pending(const std::string& path) {
  static const bool installed = [] {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, remove_pending_and_reraise);
    return true;
  }();
  (void)installed;
  g_pending = 0;
  if (path.size() < sizeof(g_pending_path)) {
    std::memcpy(g_pending_path, path.c_str(), path.size() + 1);
    g_pending = 1;
  }
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
  std::filesystem::path directory = target_.parent_path();
  if (directory.empty()) directory = ".";
  std::string name = ".";
  name.append(target_.filename().string()).append(".XXXXXX");
  std::string pattern = (directory / name).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw HostError("cannot write " + target_.string() + ": " + std::strerror(errno));
  // mkstemp creates the file private; give it the mode a plain new file would get.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temporary_ = pattern;
  watch_pending(pattern);
}

OutputFile::~OutputFile() {
  g_pending = 0;
  if (!committed_) std::remove(temporary_.c_str());
}

void OutputFile::commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) throw HostError("cannot write " + target_.string() + ": " + error.message());
  g_pending = 0;
  committed_ = true;
}

}  // namespace kvhost
