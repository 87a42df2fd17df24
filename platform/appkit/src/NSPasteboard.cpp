/*
 * Keeps each named pasteboard in a file of its own, through which processes of the same user share
 * it. Writers take the lock, load the whole file, change the contents in memory and store them
 * again. Readers load the file afresh without the lock and rely on store replacing it in one step.
 * declareTypes must come before setData, which only fills a type already declared.
 */
#include <AppKit/NSPasteboard.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'K', 'V', 'P', 'B'};
constexpr uint8_t kVersion = 1;
constexpr uint32_t kMaxTypes = 256;

struct Contents {
  int64_t changeCount = 0;
  struct Item {
    std::string type;
    // Tells a type that was declared but not yet filled from one filled with zero bytes.
    bool hasData = false;
    std::vector<uint8_t> data;
  };
  std::vector<Item> items;
};

// A folder that only this user can use: made 0700 if missing; refused when it
// is a link, someone else's, or open to others.
bool privateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  return (st.st_mode & 077) == 0;
}

std::string folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An absolute runtime folder is final: if the folder inside it is refused, the temporary one is
  // not tried. Relative paths in either variable are ignored.
  if (runtime && *runtime == '/') {
    std::string path = std::string(runtime) + "/kv-pasteboards";
    return privateFolder(path) ? path : std::string();
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  std::string path = base + "/kv-pasteboards-" + std::to_string(getuid());
  return privateFolder(path) ? path : std::string();
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first: 258 becomes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes magic, version, 8-byte change count and item count, then for each item the type's length
// and bytes, a data flag, and the data's length and bytes. decode reads the same order, so a
// change here needs one there and a new kVersion.
std::vector<uint8_t> encode(const Contents& c) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.push_back(kVersion);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(c.changeCount) >> (8 * i)));
  put32(out, static_cast<uint32_t>(c.items.size()));
  for (const auto& item : c.items) {
    put32(out, static_cast<uint32_t>(item.type.size()));
    out.insert(out.end(), item.type.begin(), item.type.end());
    out.push_back(item.hasData ? 1 : 0);
    put32(out, static_cast<uint32_t>(item.data.size()));
    out.insert(out.end(), item.data.begin(), item.data.end());
  }
  return out;
}

bool decode(const std::vector<uint8_t>& in, Contents* c) {
  size_t at = 0;
  // Subtracting avoids the overflow that at + n could have. It needs at to stay within the size,
  // which holds because each advance follows a successful need.
  auto need = [&](size_t n) { return in.size() - at >= n; };
  auto get32 = [&](uint32_t* v) {
    if (!need(4)) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(in[at++]) << (8 * i);
    return true;
  };
  if (!need(13) || std::memcmp(in.data(), kMagic, 4) != 0 || in[4] != kVersion) return false;
  at = 5;
  uint64_t count = 0;
  for (int i = 0; i < 8; ++i) count |= static_cast<uint64_t>(in[at++]) << (8 * i);
  c->changeCount = static_cast<int64_t>(count);
  uint32_t items = 0;
  if (!get32(&items) || items > kMaxTypes) return false;
  for (uint32_t i = 0; i < items; ++i) {
    Contents::Item item;
    uint32_t length = 0;
    if (!get32(&length) || !need(length)) return false;
    item.type.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + length));
    at += length;
    if (!need(1) || in[at] > 1) return false;
    item.hasData = in[at++] == 1;
    if (!get32(&length) || !need(length)) return false;
    item.data.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + length));
    at += length;
    c->items.push_back(std::move(item));
  }
  // Bytes left over make the file invalid. After a false result *c may be half filled, which is
  // why load decodes into a separate object.
  return at == in.size();
}

// Gives empty contents with change count 0 for a file that is absent, refused, too large or
// malformed; callers cannot tell these cases apart.
Contents load(const std::string& file) {
  Contents contents;
  int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return contents;
  struct stat st {};
  std::vector<uint8_t> bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) {
    // Read in chunks up to the limit, whatever size the file claims.
    uint8_t chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) {
      bytes.insert(bytes.end(), chunk, chunk + n);
      if (bytes.size() > NSPasteboard::kMaxFileSize) {
        bytes.clear();
        break;
      }
    }
  }
  close(fd);
  Contents decoded;
  if (decode(bytes, &decoded)) contents = std::move(decoded);
  return contents;
}

bool store(const std::string& file, const Contents& contents) {
  std::vector<uint8_t> bytes = encode(contents);
  // load would refuse a larger file, so it is not written at all.
  if (bytes.size() > NSPasteboard::kMaxFileSize) return false;
  // Made in the same folder as the target, since rename cannot cross file systems.
  std::string temporary = file + ".XXXXXX";
  int fd = mkstemp(temporary.data());  // created 0600
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool ok = written == bytes.size() && fchmod(fd, 0600) == 0;
  ok = close(fd) == 0 && ok;
  // The rename replaces the old file in one step: readers see old or new, never half.
  if (!ok || rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Holds an exclusive lock on the pasteboard's lock file for as long as it
// lives, so that a read-modify-write of one process never interleaves with
// another's and loses its change. The data file itself cannot carry the lock:
// every store replaces it with a new file.
class ChangeLock {
 public:
  explicit ChangeLock(const std::string& file)
      : fd_(open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    // flock waits until the lock is free. If it cannot be taken, held() says so and callers leave
    // the file as it is.
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ChangeLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Makes a name usable as a file name: "a/b" becomes 612f62, with no slash, and different names
// stay different.
std::string hex(const std::string& name) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : name) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

std::shared_ptr<NSPasteboard> NSPasteboard::pasteboardWithName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return nullptr;
  std::string dir = folder();
  if (dir.empty()) return nullptr;
  return std::make_shared<NSPasteboard>(name, dir + "/" + hex(name) + ".pasteboard");
}

NSInteger NSPasteboard::declareTypes(const std::vector<std::string>& types, NSObject*) {
  // The lock must come before the load, or a change stored in between would be lost.
  ChangeLock lock(file_);
  Contents contents = load(file_);
  if (!lock.held()) return static_cast<NSInteger>(contents.changeCount);
  int64_t unchanged = contents.changeCount;
  contents.changeCount += 1;
  contents.items.clear();
  for (const auto& type : types) {
    if (contents.items.size() >= kMaxTypes) break;
    bool seen = false;
    // A repeated type is kept once, at its first place.
    for (const auto& item : contents.items) seen = seen || item.type == type;
    if (!seen) contents.items.push_back({type, false, {}});
  }
  // A change that could not be stored did not happen.
  return static_cast<NSInteger>(store(file_, contents) ? contents.changeCount : unchanged);
}

// Fills a declared type and leaves the change count alone; for an undeclared type it returns false
// and stores nothing.
bool NSPasteboard::setData(const NSData* data, const std::string& type) {
  if (!data) return false;
  ChangeLock lock(file_);
  if (!lock.held()) return false;
  Contents contents = load(file_);
  for (auto& item : contents.items) {
    if (item.type == type) {
      item.hasData = true;
      item.data = data->vector();
      return store(file_, contents);
    }
  }
  return false;
}

// Returns null for a type declared without data; one filled with zero bytes still gives an NSData
// object.
std::shared_ptr<NSData> NSPasteboard::dataForType(const std::string& type) const {
  Contents contents = load(file_);
  for (auto& item : contents.items)
    if (item.type == type && item.hasData) return std::make_shared<NSData>(std::move(item.data));
  return nullptr;
}

std::vector<std::string> NSPasteboard::types() const {
  std::vector<std::string> result;
  for (const auto& item : load(file_).items) result.push_back(item.type);
  return result;
}

// The caller's order decides: wanted "rtf", "text" against offered "text", "rtf" gives "rtf".
std::string NSPasteboard::availableTypeFromArray(const std::vector<std::string>& wanted) const {
  std::vector<std::string> offered = types();
  for (const auto& type : wanted)
    for (const auto& have : offered)
      if (type == have) return type;
  return {};
}

NSInteger NSPasteboard::changeCount() const { return static_cast<NSInteger>(load(file_).changeCount); }
