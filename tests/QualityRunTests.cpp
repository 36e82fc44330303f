// The picture quality and frame cap as the game binary takes them: from the preference
// store, from the command line over it, and past stored values the game does not offer.
// Each case rides the real race scene headless for a moment in a data directory of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/storage/AtomicFile.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

TEST(QualityRunTest, StoredChoicesFlagsOverThemAndBadStoredValues) {
  struct Case {
    const char* what;
    std::string stored;  // the preference file's lines after its header
    std::string flags;
    float renderScale, sceneryDistance, detailScale;
    int frameCap;
    std::string logged;  // a piece of a log line the run must have, or empty
  };
  const Case cases[] = {
      {"nothing stored: the full picture", "", "", 1, 0, 1, 0, ""},
      {"stored medium at 30", "int 1 quality\nint 30 fpsCap\n", "", 0.75f, 900, 2, 30, ""},
      {"flags win for the run", "int 1 quality\nint 30 fpsCap\n", "--quality low --fps-cap 0", 0.5f,
       500, 3, 0, ""},
      {"a preset that does not exist", "int 7 quality\n", "", 1, 0, 1, 0,
       "the stored quality is not 0, 1 or 2"},
      {"a cap the game does not offer", "int 2 quality\nint 45 fpsCap\n", "", 1, 0, 1, 0,
       "the stored fpsCap is not 30, 60 or 0"},
      {"a cap stored as a float", "int 0 quality\nfloat 60 fpsCap\n", "", 0.5f, 500, 3, 0,
       "the stored fpsCap is not"},
  };
  std::string pattern = (fs::temp_directory_path() / "motovia-quality-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  int n = 0;
  for (const Case& c : cases) {
    const fs::path data = dir / ("data" + std::to_string(++n));
    fs::create_directories(data);
    std::ofstream(data / "preferences.txt") << "# motovia preferences\n" << c.stored;
    const fs::path report = dir / ("report" + std::to_string(n) + ".json");
    const std::string command = "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER
                                "' --headless --scene race --level 1 --seconds 0.5 " +
                                c.flags + " --data-dir '" + data.string() + "' --report '" +
                                report.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    const auto text = ReadWholeFile(report);
    ASSERT_TRUE(text) << c.what;
    const Json r = Json::parse(*text);
    const Json& q = r["statics"]["Quality"];
    EXPECT_EQ(q["renderScale"], c.renderScale) << c.what;
    EXPECT_EQ(q["sceneryDistance"], c.sceneryDistance) << c.what;
    EXPECT_EQ(q["detailScale"], c.detailScale) << c.what;
    EXPECT_EQ(q["frameCap"], c.frameCap) << c.what;
    if (!c.logged.empty()) {
      bool found = false;
      for (const Json& line : r["log"])
        found = found || line.get<std::string>().find(c.logged) != std::string::npos;
      EXPECT_TRUE(found) << c.what << ": " << r["log"].dump();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace motovia
