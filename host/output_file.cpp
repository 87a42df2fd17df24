#include "output_file.h"

#include "host_error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kvhost {
namespace {

// The temporary being written, so that an interrupted command (Ctrl-C, kill, a reader that closed
// the pipe written to) leaves no file behind either. The commands write one output at a time.
char g_pending_path[4096];
volatile std::sig_atomic_t g_pending = 0;

extern "C" void remove_pending_and_reraise(int signal_number) {
  if (g_pending) unlink(g_pending_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void watch_pending(const std::string& path) {
  static const bool installed = [] {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal_number, remove_pending_and_reraise);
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
// The longest file name the file systems take, and the characters a temporary name adds to it.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr std::size_t kTemporaryNameAdds = std::char_traits<char>::length("..XXXXXX");

// The descriptor of this process that a path names: a number in this process's descriptor folder
// (/proc/self/fd, which /dev/fd leads to).
std::optional<int> named_descriptor(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const bool number = !name.empty() && name.size() <= 9 &&
                      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number) return std::nullopt;
  std::error_code error;
  const auto folder = std::filesystem::canonical(path.has_parent_path() ? path.parent_path() : ".", error);
  if (error) return std::nullopt;
  const auto own_descriptors = std::filesystem::canonical("/proc/self/fd", error);
  if (error || folder != own_descriptors) return std::nullopt;
  return std::stoi(name);
}

// What an output goes to: a path with every symbolic link at its end followed, so that an output
// replaces the file a link names and not the link (a link that names nothing yet leads to the
// file it would name), or a descriptor of this process, which is written as it is open.
struct Destination {
  std::filesystem::path path;
  std::optional<int> descriptor;
};

Destination follow_links(const std::filesystem::path& target) {
  if (target == "-") return {target, STDOUT_FILENO};
  std::filesystem::path path = target;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    if (auto descriptor = named_descriptor(path)) return {path, descriptor};
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return {path, std::nullopt};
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

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
  const Destination destination = follow_links(target_);
  destination_ = destination.path;
  if (destination.descriptor) {
    descriptor_ = *destination.descriptor;
    const int flags = fcntl(descriptor_, F_GETFL);
    if (flags < 0) throw HostError("cannot write " + target_.string() + ": " + std::strerror(errno));
    if ((flags & O_ACCMODE) == O_RDONLY)
      throw HostError("cannot write " + target_.string() + ": it is open for reading only");
    through_ = true;
  } else {
    std::error_code error;
    const auto status = std::filesystem::status(destination_, error);
    if (std::filesystem::is_directory(status)) throw HostError("cannot write " + target_.string() + ": is a directory");
    through_ = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
  }
  // A file written through is first finished in the temporary folder: a device's folder is no
  // place for it (and often not writable).
  std::filesystem::path directory = through_ ? std::filesystem::temp_directory_path() : destination_.parent_path();
  create_temporary(directory.empty() ? "." : directory);
}

// A hidden name beside the destination that fits the file system's limit whatever the
// destination's length: its name, cut short where it must be, and six random characters.
void OutputFile::create_temporary(const std::filesystem::path& directory) {
  const std::string name = destination_.filename().string().substr(0, kNameMax - kTemporaryNameAdds);
  std::string pattern = (directory / ("." + name + ".XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0)
    throw HostError("cannot write " + target_.string() + ": cannot create a file in " + directory.string() + " (" +
                    std::strerror(errno) + ")");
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
    if (error)
      throw HostError("cannot write " + target_.string() + ": cannot put the finished file in its place (" +
                      error.message() + ")");
    renamed_ = true;
  }
  g_pending = 0;
}

void OutputFile::write_through() {
  const int from = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  int failure = from < 0 ? errno : 0;
  if (failure == 0 && descriptor_ >= 0) {
    failure = copy_all(from, descriptor_);
  } else if (failure == 0) {
    const int to = open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
    failure = to < 0 ? errno : copy_all(from, to);
    if (to >= 0 && close(to) != 0 && failure == 0) failure = errno;
  }
  if (from >= 0) close(from);
  if (failure != 0) throw HostError("cannot write " + target_.string() + ": " + std::strerror(failure));
}

}  // namespace kvhost
