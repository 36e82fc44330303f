// The game as a player gets it: installed with `cmake --install` into a scratch prefix, started
// from another folder with nothing from the source tree in sight, and moved with its prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// The game is started after a cd to another folder, so a script path built from this must be
// absolute to be found.
const fs::path kScripts = fs::path(MOTOVIA_TEST_DATA_DIR) / "race";

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets a new fixture and so its own scratch folder. Install fills the prefix, then Game
// runs what lies there.
class InstalledGameTest : public testing::Test {
 protected:
  InstalledGameTest() {
    // mkdtemp writes the unique name over the six X's in place, so it needs this writable copy.
    std::string pattern = (fs::temp_directory_path() / "motovia-install-XXXXXX").string();
    scratch = mkdtemp(pattern.data());
    prefix = scratch / "prefix";
    elsewhere = scratch / "elsewhere";
    // Only this folder must exist beforehand, for Game's cd; the install creates the prefix.
    fs::create_directories(elsewhere);
  }
  ~InstalledGameTest() override { fs::remove_all(scratch); }

  void Install() {
    // The macros join the neighbouring text at compile time, so they must be string literals. The
    // quotes keep paths with spaces whole.
    const std::string command = "'" MOTOVIA_CMAKE "' --install '" MOTOVIA_BUILD_DIR "' --prefix '" +
                                prefix.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  struct Run {
    int exitCode = -1;
    std::string out, err;
  };
  // The installed binary from the other folder, with none of the game's variables set
  // unless `env` sets them.
  Run Game(const std::string& args, const std::string& env = "") {
    // The assignments in `env` follow the -u options, so a variable set there reaches the game.
    // `args` and `env` go to the shell as they are, so callers quote their own paths. Each run
    // overwrites the out and err files.
    const std::string command =
        "cd '" + elsewhere.string() + "' && env -u MOTOVIA_SCENES -u MOTOVIA_DATA_DIR " + env +
        " '" + (prefix / "bin" / "motovia").string() + "' " + args + " >'" +
        (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and
    // is unpacked here. Anything but a normal exit becomes -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(scratch / "out"),
            ReadText(scratch / "err")};
  }

  // Game reads prefix at each call, so a test that moves the installation only has to assign the
  // new path.
  fs::path scratch, prefix, elsewhere;
};

TEST_F(InstalledGameTest, RidesARaceFromAnotherFolderAndMovesWithItsPrefix) {
  Install();
  const fs::path report = scratch / "report.json";
  // These paths lie outside the prefix, so the same arguments still hold once it has moved.
  const std::string race = "--headless --scene race --level 1 --mode 1 --script '" +
                           (kScripts / "first_win.txt").string() + "' --data-dir '" +
                           (scratch / "data").string() + "' --report '" + report.string() + "'";
  Run run = Game(race);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "the installed copy finds its files without a word";
  const Json end = Json::parse(ReadText(report), nullptr, false);
  EXPECT_EQ(end["statics"]["Game"]["raceFinish"], true);
  EXPECT_EQ(end["statics"]["Game"]["distance"], 500);

  // The whole prefix moved elsewhere still finds its own files.
  const fs::path moved = scratch / "moved";
  fs::rename(prefix, moved);
  prefix = moved;
  // Without this, the report of the first run could pass for the second's.
  fs::remove(report);
  run = Game(race);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Json::parse(ReadText(report), nullptr, false)["statics"]["Game"]["raceFinish"], true);

  // Without its files it says where it looked and how to point it at them; pointed, it runs.
  const fs::path data = prefix / "share" / "motovia";
  // `data` keeps the old path, which the message is expected to name.
  fs::rename(data, scratch / "data-folder");
  run = Game("--headless --seconds 0.1");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("are in none of " + data.string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("set MOTOVIA_DATA_DIR"), std::string::npos) << run.err;
  run = Game("--headless --seconds 0.1",
             "MOTOVIA_DATA_DIR='" + (scratch / "data-folder").string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(InstalledGameTest, PutsTheDesktopFilesWhereDesktopsLookAndTheyNameOneAnother) {
  Install();
  const fs::path share = prefix / "share";
  const std::string id = "com.motoviagame.motovia";
  for (const fs::path& file :
       {prefix / "bin" / "motovia", prefix / "bin" / "motovia-codeservice",
        share / "motovia" / "scenes" / "intro.json",
        share / "motovia" / "scenes" / "resources" / "materials.json",
        share / "motovia" / "fonts" / "DejaVuSans.ttf",
        share / "motovia" / "fonts" / "DejaVuSans-Bold.ttf",
        share / "motovia" / "fonts" / "LICENSE", share / "man" / "man6" / "motovia.6.gz",
        share / "applications" / (id + ".desktop"), share / "metainfo" / (id + ".metainfo.xml")})
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  // A size of 16 is looked up in the folder 16x16, and so on.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / square / "apps" / (id + ".png")))
        << square;
  }
  // The menu entry starts the installed binary and shows the installed icon; the AppStream
  // file names that entry and that binary.
  const std::string entry = ReadText(share / "applications" / (id + ".desktop"));
  // The newlines at both ends make this match a whole line, so added arguments or a longer key
  // such as TryExec would not pass.
  EXPECT_NE(entry.find("\nExec=motovia\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=" + id + "\n"), std::string::npos);
  const std::string meta = ReadText(share / "metainfo" / (id + ".metainfo.xml"));
  EXPECT_NE(meta.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(meta.find(">" + id + ".desktop</launchable>"), std::string::npos);
  EXPECT_NE(meta.find("<binary>motovia</binary>"), std::string::npos);

  const Run version = Game("--version");
  EXPECT_EQ(version.exitCode, 0);
  // "motovia " fills positions 0 to 7, so a first digit at 8 means the number follows the space
  // directly.
  EXPECT_TRUE(version.out.starts_with("motovia ") && version.out.ends_with("\n") &&
              version.out.find_first_of("0123456789") == 8)
      << version.out;
}

}  // namespace
}  // namespace motovia
