#include "output_file.h"

#include "host_error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

// The path with every symbolic link at its end followed, so that an output replaces the file a
// link names and not the link. A link that names nothing yet leads to the file it would name.
std::filesystem::path follow_links(const std::filesystem::path& target) {
  std::filesystem::path path = target;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) throw HostError("cannot write " + target.string() + ": " + error.message());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  throw HostError("cannot write " + target.string() + ": too many levels of symbolic links");
}

// Copies everything from one open file to another: 0, or the errno of the first failure.
int copy_all(int from, int to) {
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = read(from, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : 0;
    for (const char* bytes = chunk; got > 0;) {
      const ssize_t written = write(to, bytes, static_cast<size_t>(got));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return written < 0 ? errno : EIO;
      bytes += written;
      got -= written;
    }
  }
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)), destination_(follow_links(target_)) {
  std::error_code error;
  const auto status = std::filesystem::status(destination_, error);
  if (std::filesystem::is_directory(status)) throw HostError("cannot write " + target_.string() + ": is a directory");
  through_ = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
  // A file written through is first finished in the temporary folder: a device's folder is no
  // place for it (and often not writable).
  std::filesystem::path directory = through_ ? std::filesystem::temp_directory_path() : destination_.parent_path();
  if (directory.empty()) directory = ".";
  std::string name = ".";
  name.append(destination_.filename().string()).append(".XXXXXX");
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
  if (!renamed_) std::remove(temporary_.c_str());
}

void OutputFile::commit() {
  if (through_) {
    write_through();
  } else {
    std::error_code error;
    std::filesystem::rename(temporary_, destination_, error);
    if (error) throw HostError("cannot write " + target_.string() + ": " + error.message());
    renamed_ = true;
  }
  g_pending = 0;
}

void OutputFile::write_through() {
  const int from = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  const int to = from < 0 ? -1 : open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
  int failure = to < 0 ? errno : copy_all(from, to);
  if (to >= 0 && close(to) != 0 && failure == 0) failure = errno;
  if (from >= 0) close(from);
  if (failure != 0) throw HostError("cannot write " + target_.string() + ": " + std::strerror(failure));
}

}  // namespace kvhost
