// The rendering test scene through the game binary, driven by a script as a player would:
// copies are made, counted, cleared and laid out again the same way for the same seed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// Runs the game as a separate process and reads its JSON output back from a temporary directory,
// so none of the game's state is shared with the test program.
class TestSceneRunTest : public testing::Test {
 protected:
  TestSceneRunTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-testscene-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~TestSceneRunTest() override { fs::remove_all(dir); }

  // Trace lines every 0.25 s of the scripted run (line n at (n + 1) * 0.25 s).
  std::vector<Json> Run(int seed) {
    // The seed is part of the name, so runs with different seeds keep separate traces. A second
    // run with the same seed writes to the same path, which does no harm because the first has
    // already been parsed into memory.
    const fs::path trace = dir / ("trace" + std::to_string(seed) + ".jsonl");
    const std::string command = "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER
                                "' --headless --scene test --seconds 1.8 --seed " +
                                std::to_string(seed) + " --data-dir '" + (dir / "data").string() +
                                "' --script '" +
                                MOTOVIA_TEST_DATA_DIR "/test/boxes.txt' --trace '" +
                                trace.string() + "' --trace-every 0.25 2>/dev/null";
    // std::system returns a wait status, not an exit code: WIFEXITED rules out death by a signal
    // before WEXITSTATUS is read.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<Json> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }

  // Keeps only the direct children of "Copies": the prefix is 7 characters long, so a slash found
  // from index 7 on means a deeper object. The pointers lead into state, which must outlive them.
  static std::vector<const Json*> Copies(const Json& state) {
    std::vector<const Json*> out;
    for (const Json& object : state["objects"]) {
      const std::string path = object["path"];
      if (path.starts_with("Copies/") && path.find('/', 7) == std::string::npos)
        out.push_back(&object);
    }
    return out;
  }
  // Goes on to the next object of the same name if one has no Label. "(none)" makes a missing
  // label show up as a readable mismatch.
  static std::string LabelOf(const Json& state, const std::string& name) {
    for (const Json& object : state["objects"])
      if (object["name"] == name)
        for (const Json& component : object["components"])
          if (component["type"] == "Label") return component["text"];
    return "(none)";
  }
  // Compares whole log lines, not parts of them.
  static bool Logged(const Json& state, const std::string& line) {
    for (const Json& entry : state["log"])
      if (entry == line) return true;
    return false;
  }

  fs::path dir;
};

TEST_F(TestSceneRunTest, CopiesAreMadeCountedClearedAndLaidOutAgainForTheSameSeed) {
  const std::vector<Json> run = Run(5);
  // 1.8 s at one line every 0.25 s gives lines at 0.25 to 1.75 s, which is seven. This has to be
  // an ASSERT because the fixed indexes below would otherwise read past the end.
  ASSERT_EQ(run.size(), 7u);
  const Json& made = run[2];  // 0.75 s
  EXPECT_EQ(made["scene"], "test");
  EXPECT_EQ(Copies(made).size(), 1000u);
  EXPECT_EQ(LabelOf(made, "txtCopies"), "Drawn: 1000");
  EXPECT_EQ(LabelOf(made, "txtChoice"), "Box / Flat colour");
  EXPECT_EQ(LabelOf(made, "txtFps"), "FPS: 59");  // the fixed headless frame of 1/60 s
  EXPECT_EQ(LabelOf(made, "txtFrameTime"), "Median frame: 16.67 ms");
  for (const Json* copy : Copies(made)) {
    const float z = (*copy)["position"][2];
    EXPECT_GT(z, 0.0f) << "every copy lies ahead of the camera";
  }

  const Json& cleared = run[3];  // 1.0 s
  EXPECT_EQ(Copies(cleared).size(), 0u);
  // Comparing the total object count shows that clearing took exactly the 1,000 copies and left
  // the rest of the scene alone.
  EXPECT_EQ(cleared["objects"].size(), made["objects"].size() - 1000) << "nothing else went";

  const Json& typed = run[4];  // 1.25 s
  EXPECT_EQ(LabelOf(typed, "txtCount"), "Copies: 20000");
  // The typed number is brought down to the upper limit and the change is logged, not dropped in
  // silence.
  EXPECT_TRUE(Logged(typed, "TestScene: 99999 copies is outside 10 to 20000; using 20000"));

  EXPECT_EQ(Copies(run[5]).size(), 100u);  // 1.5 s: from the count button
  EXPECT_EQ(run[6]["scene"], "bikes");     // 1.75 s: back in the garage

  // The random source lays the same copies in the same places for the same seed only.
  const std::vector<Json> sameSeed = Run(5);
  const std::vector<Json> otherSeed = Run(6);
  ASSERT_EQ(sameSeed.size(), 7u);
  ASSERT_EQ(otherSeed.size(), 7u);
  const Json& again = sameSeed[2];
  const Json& other = otherSeed[2];
  ASSERT_EQ(Copies(again).size(), 1000u);
  ASSERT_EQ(Copies(other).size(), 1000u);
  // Copies returns pointers into the stored trace line, so they stay good after the temporary
  // vector is gone. The first copy stands for the whole layout.
  EXPECT_EQ((*Copies(again)[0])["position"], (*Copies(made)[0])["position"]);
  EXPECT_NE((*Copies(other)[0])["position"], (*Copies(made)[0])["position"]);
}

TEST_F(TestSceneRunTest, TheDebugButtonOfTheGarageOpensTheTestScene) {
  const fs::path report = dir / "report.json";
  const std::string command = "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER
                              "' --headless --scene bikes --debug --seconds 0.6 --data-dir '" +
                              (dir / "data").string() +
                              "' --script '" MOTOVIA_TEST_DATA_DIR "/test/garage.txt' --report '" +
                              report.string() + "' 2>/dev/null";
  // The script ends in another scene than the one on the command line, so the scene named in the
  // report shows that the button worked.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(report);
  const Json state = Json::parse(in);
  EXPECT_EQ(state["scene"], "test");
}

}  // namespace
}  // namespace motovia
