/*
 * Exercises a named pasteboard that processes share through a file in a private folder. The
 * fixture points XDG_RUNTIME_DIR at a scratch folder, and forked children inherit that setting,
 * which lets them meet the parent there. Types are declared before data is stored under them, and
 * a new declaration discards what was there. The tests also cover permissions, damaged files,
 * failed writes and concurrent writers.
 */
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Every test gets its own runtime folder, so that no real pasteboard is touched.
struct PasteboardFixture : ::testing::Test {
  ScratchFolder runtime;
  std::string saved;
  void SetUp() override {
    // Copies the old value, since the pointer from getenv() may not outlive the setenv() that
    // follows.
    if (const char* old = getenv("XDG_RUNTIME_DIR")) saved = old;
    setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
  }
  void TearDown() override {
    if (saved.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
};
const std::string kName = "KV Beizer Curve Pasteboard";
const std::string kType = "BezierCurvePBType";
}  // namespace

TEST_F(PasteboardFixture, TwoProcessesExchangeAnArchivedItem) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NSMutableDictionary item;
    item.setObject(NSNumber::numberWithInt(7), "Number of Segments");
    auto board = NSPasteboard::pasteboardWithName(kName);
    bool ok = board && board->declareTypes({kType}, nullptr) > 0 &&
              board->setData(NSArchiver::archivedDataWithRootObject(&item).get(), kType);
    // Ends the child without running the test framework's cleanup or flushing output buffers
    // copied from the parent. The exit status is the child's only report.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only if the child ended normally, so that is tested first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto board = NSPasteboard::pasteboardWithName(kName);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->availableTypeFromArray({"other", kType}), kType);
  auto object = NSUnarchiver::unarchiveObjectWithData(board->dataForType(kType).get());
  auto* item = dynamic_cast<NSDictionary*>(object.get());
  ASSERT_TRUE(item);
  EXPECT_EQ(item->objectForKeyOfClass<NSNumber>("Number of Segments")->intValue(), 7);

  struct stat st {};
  ASSERT_EQ(stat(board->path().c_str(), &st), 0);
  // The file is for its owner alone to read and write, and the folder for its owner alone to
  // enter.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((runtime.path / "kv-pasteboards").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PasteboardFixture, DeclaringEmptiesAndOnlyDeclaredTypesTakeData) {
  auto board = NSPasteboard::pasteboardWithName(kName);
  NSData data(std::vector<uint8_t>{1, 2, 3});
  EXPECT_FALSE(board->setData(&data, kType));
  NSInteger count = board->declareTypes({kType}, nullptr);
  EXPECT_FALSE(board->dataForType(kType));  // declared, no data yet
  EXPECT_TRUE(board->setData(&data, kType));
  EXPECT_EQ(board->dataForType(kType)->vector(), data.vector());
  // A declaration raises the change count by one and empties the board, so data stored under the
  // earlier type is gone.
  EXPECT_EQ(board->declareTypes({"text"}, nullptr), count + 1);
  EXPECT_FALSE(board->dataForType(kType));
  EXPECT_EQ(board->availableTypeFromArray({kType}), "");
  EXPECT_FALSE(NSPasteboard::pasteboardWithName(""));
  EXPECT_FALSE(NSPasteboard::pasteboardWithName(std::string(NSPasteboard::kMaxNameLength + 1, 'x')));
}

TEST_F(PasteboardFixture, AMalformedFileReadsAsAnEmptyPasteboard) {
  auto board = NSPasteboard::pasteboardWithName(kName);
  board->declareTypes({kType}, nullptr);
  NSData data(std::vector<uint8_t>(100, 9));
  board->setData(&data, kType);
  std::ifstream in(board->path(), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cuts the file at every seventh length from 0, always short of the whole, so each round leaves
  // an incomplete file.
  for (size_t n = 0; n < good.size(); n += 7) {
    std::ofstream(board->path(), std::ios::binary | std::ios::trunc) << good.substr(0, n);
    EXPECT_TRUE(board->types().empty()) << n;
    EXPECT_FALSE(board->dataForType(kType)) << n;
  }
  std::string lying = good;
  // The 100 data bytes end the file, so index size - 101 is the last byte before them and belongs
  // to their length.
  lying[good.size() - 101] = '\x7f';  // a data length far beyond the file
  std::ofstream(board->path(), std::ios::binary | std::ios::trunc) << lying;
  EXPECT_FALSE(board->dataForType(kType));
}

TEST_F(PasteboardFixture, AFolderOpenToOthersIsRefused) {
  std::filesystem::create_directory(runtime.path / "kv-pasteboards");
  // Sets the mode explicitly, because the umask may have removed permissions when the folder was
  // created.
  chmod((runtime.path / "kv-pasteboards").c_str(), 0777);
  EXPECT_FALSE(NSPasteboard::pasteboardWithName(kName));
}

TEST_F(PasteboardFixture, WithoutARuntimeFolderAPrivateTemporaryFolderIsUsed) {
  // The fixture restores XDG_RUNTIME_DIR but not TMPDIR, so this test saves and restores it
  // itself.
  std::string savedTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", runtime.path.c_str(), 1);
  auto board = NSPasteboard::pasteboardWithName(kName);
  ASSERT_TRUE(board);
  board->declareTypes({kType}, nullptr);
  // The user id in the name keeps users of one temporary folder apart.
  std::filesystem::path folder = runtime.path / ("kv-pasteboards-" + std::to_string(getuid()));
  EXPECT_EQ(std::filesystem::path(board->path()).parent_path(), folder);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (savedTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", savedTmp.c_str(), 1);
}

TEST_F(PasteboardFixture, AChangeThatCannotBeStoredIsNotCounted) {
  auto board = NSPasteboard::pasteboardWithName(kName);
  ASSERT_TRUE(board);
  std::filesystem::create_directory(board->path());  // a folder where the file belongs: nothing replaces it
  // The write fails, so the returned count has to equal the one still in force.
  EXPECT_EQ(board->declareTypes({kType}, nullptr), board->changeCount());
  NSData data(std::vector<uint8_t>{1});
  EXPECT_FALSE(board->setData(&data, kType));
}

TEST_F(PasteboardFixture, ProcessesWritingAtOnceLoseNoItem) {
  constexpr int kWriters = 6;
  constexpr int kRounds = 40;
  std::vector<std::string> types;
  for (int i = 0; i < kWriters; ++i) types.push_back("type " + std::to_string(i));
  auto board = NSPasteboard::pasteboardWithName(kName);
  ASSERT_TRUE(board);
  // All types are declared once before forking; a declaration by a writer would erase the others'
  // items.
  ASSERT_GT(board->declareTypes(types, nullptr), 0);
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each child opens the board itself, and the 6 * 40 = 240 writes go to one shared file.
      // Storing one type must therefore preserve what other processes have just stored under
      // theirs.
      auto own = NSPasteboard::pasteboardWithName(kName);
      bool ok = own != nullptr;
      for (int round = 0; ok && round < kRounds; ++round) {
        uint8_t byte = static_cast<uint8_t>(round);
        ok = own->setData(NSData::dataWithBytes(&byte, 1).get(), types[static_cast<size_t>(i)]);
      }
      _exit(ok ? 0 : 1);
    }
    writers.push_back(child);
  }
  for (pid_t child : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const auto& type : types) {
    auto data = board->dataForType(type);
    ASSERT_TRUE(data) << type;
    // The rounds run from 0 to 39 in order, so 39 must remain for each type; a lower byte or no
    // data would mean a lost write.
    EXPECT_EQ(data->vector(), std::vector<uint8_t>{kRounds - 1}) << type;
  }
}
