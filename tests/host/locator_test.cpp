// Finding component bundles by name along the search folders, or by path.
#include "component_locator.h"
#include "host_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace kvhost;
namespace fs = std::filesystem;

namespace {

// Folder a holds Gain and Echo; b holds a second Gain, Alpha, a folder without the suffix and a
// plain file with it. The folder "missing" is left uncreated, so these tests also search across a
// folder that does not exist.
class LocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path :
         {"a/Gain.component/Contents", "a/Echo.component", "b/Gain.component", "b/Alpha.component", "b/NotABundle"})
      fs::create_directories(dir / path);
    std::ofstream(dir / "b" / "File.component") << "a file, not a bundle";
  }

  // Must stay declared before locator, whose initialiser reads it. The locator is built before
  // SetUp fills the folders, so its answers have to come from the disk at the time of the call.
  test::TempDir dir;
  ComponentLocator locator{{dir / "a", dir / "missing", dir / "b"}};
};

}  // namespace

TEST_F(LocatorTest, NameIsSearchedInFolderOrder) {
  EXPECT_EQ(locator.find("Gain"), dir / "a" / "Gain.component");
  EXPECT_EQ(locator.find("Alpha"), dir / "b" / "Alpha.component");
  // Wrong case, a plain file, a folder without the suffix, a partial suffix and an empty name are
  // all refused.
  for (const char* unknown : {"gain", "File", "NotABundle", "Gain.comp", ""})
    EXPECT_THROW(locator.find(unknown), HostError) << unknown;
}

TEST_F(LocatorTest, PathNamesTheBundleItself) {
  const auto path = (dir / "b" / "Gain.component").string();
  // Folder a has a Gain too, but a path skips the search order.
  EXPECT_EQ(locator.find(path), path);
  EXPECT_THROW(locator.find((dir / "b" / "File.component").string()), HostError);
  EXPECT_THROW(locator.find((dir / "b" / "NotABundle").string()), HostError);
  EXPECT_THROW(locator.find("Nowhere.component"), HostError);
}

TEST_F(LocatorTest, InstalledListsEachNameOnceInSearchOrder) {
  // The Gain in b is hidden by the one in a, and File.component is left out because it is no
  // folder.
  EXPECT_EQ(locator.installed(), (std::vector<fs::path>{dir / "a" / "Echo.component", dir / "a" / "Gain.component",
                                                        dir / "b" / "Alpha.component"}));
}

TEST(StandardLocator, SearchPathFoldersComeBeforeTheBuildsComponents) {
  setenv("KV_COMPONENT_PATH", "/one::/two", 1);
  const auto folders = ComponentLocator::standard().folders();
  // The empty entry between the two colons is dropped, leaving two folders plus the build's own.
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], "/one");
  EXPECT_EQ(folders[1], "/two");
  // This test program lives in <build>/tests/host, so its build's Components folder is
  // <build>/tests/Components, the folder the test components are built into.
  EXPECT_EQ(folders[2], fs::path(KV_TEST_COMPONENTS_DIR));
  EXPECT_EQ(folders[2], build_components_folder());
}
