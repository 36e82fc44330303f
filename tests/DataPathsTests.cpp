// Where the game finds its own files: an install beside its binary, a build tree, a folder
// named in MOTOVIA_DATA_DIR, each laid out in a scratch folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DataPaths.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

class DataPathsTest : public testing::Test {
 protected:
  DataPathsTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-paths-XXXXXX").string();
    root = mkdtemp(pattern.data());
  }
  ~DataPathsTest() override { fs::remove_all(root); }

  // A data folder under root: scenes/ always, the two fonts when asked.
  fs::path DataFolder(const std::string& where, bool fonts) {
    const fs::path dir = root / where;
    fs::create_directories(dir / "scenes");
    if (fonts) {
      fs::create_directories(dir / "fonts");
      for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        std::ofstream(dir / "fonts" / face) << "face";
    }
    return dir;
  }

  fs::path root;
};

TEST_F(DataPathsTest, TakesTheFirstFolderThatHoldsScenesAndSaysWhyAnyWasPassedOver) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> folders;  // made under root: path, with fonts
    std::optional<std::string> dataDir;                 // MOTOVIA_DATA_DIR, under root
    std::string root;                                   // expected, under root ("" none)
    std::string fonts;                                  // expected, under root ("" system)
    std::string note;                                   // a part of the note ("" none)
  };
  const Case cases[] = {
      {"installed beside the binary",
       {{"usr/share/motovia", true}},
       {},
       "usr/share/motovia",
       "usr/share/motovia/fonts",
       ""},
      {"in a build tree",
       {{"usr/bin/share/motovia", true}},
       {},
       "usr/bin/share/motovia",
       "usr/bin/share/motovia/fonts",
       ""},
      {"an install wins over a build tree",
       {{"usr/share/motovia", true}, {"usr/bin/share/motovia", true}},
       {},
       "usr/share/motovia",
       "usr/share/motovia/fonts",
       ""},
      {"the variable wins over both",
       {{"usr/share/motovia", true}, {"usr/bin/share/motovia", true}, {"mine", true}},
       "mine",
       "mine",
       "mine/fonts",
       ""},
      {"a folder of one's own without fonts borrows the install's",
       {{"usr/share/motovia", true}, {"mine", false}},
       "mine",
       "mine",
       "usr/share/motovia/fonts",
       ""},
      {"a variable naming no data folder is passed over, and said",
       {{"usr/share/motovia", true}},
       "nowhere",
       "usr/share/motovia",
       "usr/share/motovia/fonts",
       "holds no scenes/ folder; not used"},
      {"without fonts anywhere the system's are used",
       {{"usr/share/motovia", false}},
       {},
       "usr/share/motovia",
       "",
       ""},
      {"nothing anywhere: the places looked in are named", {}, {}, "", "", "are in none of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    for (const auto& [where, fonts] : c.folders) DataFolder(where, fonts);
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    const DataPaths found = FindDataPaths(DataPathsInputs{
        .executable = root / "usr/bin/motovia",
        .dataDir = c.dataDir ? std::optional((root / *c.dataDir).string()) : std::nullopt,
        .currentDir = elsewhere});
    EXPECT_EQ(found.root, c.root.empty() ? fs::path() : root / c.root);
    EXPECT_EQ(found.scenes, c.root.empty() ? fs::path("scenes") : root / c.root / "scenes");
    EXPECT_EQ(found.fonts, c.fonts.empty() ? fs::path(kSystemFontFolder) : root / c.fonts);
    if (c.note.empty()) {
      EXPECT_EQ(found.note, "");
    } else {
      EXPECT_NE(found.note.find(c.note), std::string::npos) << found.note;
    }
    // When nothing holds the scenes, every place looked in is in the line.
    if (c.root.empty()) {
      for (const fs::path& place : {root / "usr/share/motovia", root / "usr/bin/share/motovia"})
        EXPECT_NE(found.note.find(place.string()), std::string::npos) << found.note;
    }
  }
}

TEST_F(DataPathsTest, ScenesOfOnesOwnLeaveTheFontsToTheSearch) {
  const fs::path install = DataFolder("usr/share/motovia", true);
  const DataPaths found = FindDataPaths(
      DataPathsInputs{.executable = root / "usr/bin/motovia", .scenesDir = "/tmp/my-scenes"});
  EXPECT_EQ(found.scenes, "/tmp/my-scenes");
  EXPECT_EQ(found.fonts, install / "fonts");
  EXPECT_EQ(found.note, "");
}

TEST_F(DataPathsTest, TheCurrentFolderIsTheLastResortForABinaryThatCannotBeFound) {
  const fs::path here = DataFolder("here", true);
  const DataPaths found = FindDataPaths(DataPathsInputs{.currentDir = here});
  EXPECT_EQ(found.root, here);
  EXPECT_EQ(found.fonts, here / "fonts");
  // A binary that knows where it is never looks in the current folder before its own.
  const fs::path install = DataFolder("usr/share/motovia", true);
  EXPECT_EQ(
      FindDataPaths(DataPathsInputs{.executable = root / "usr/bin/motovia", .currentDir = here})
          .root,
      install);
}

}  // namespace
}  // namespace motovia
