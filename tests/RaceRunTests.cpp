// Whole rides of the real race scene as a player makes them: the scripts under
// tests/data/race played through the game binary (its report and trace checked) and through
// the same frame loop in this process, where every frame can be looked at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Bike.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "platform/core/LaunchOptions.h"
#include "platform/app/Script.h"
#include "platform/app/ScriptPlayer.h"
#include "platform/core/Numbers.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "tests/SceneFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(MOTOVIA_TEST_DATA_DIR) / "race";
// The in-process rides step at this fixed length, and the timing checks below use it as their
// tolerance: an event seen once per frame can be noticed up to one frame late.
constexpr double kFrame = 1.0 / 60.0;
// Red, green, blue and alpha, laid out as the colour arrays of the report, so a label's colour can
// be compared with it element by element.
constexpr float kRed[4] = {1, 0, 0, 1};

// Gives each test a temporary directory and two ways to play a script. RunBinary starts the runner
// as a separate process and hands back its JSON report and trace, while Ride steps the fixture's
// own engine and calls back after each frame. Binary tests therefore read state through ObjectIn
// and ComponentIn, in-process ones through TheBike, LabelOf and the game's static fields.
class RaceRunTest : public SceneTest {
 protected:
  RaceRunTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-race-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given and creates the directory, so it needs a
    // writable string and not the temporary path itself.
    dir = mkdtemp(pattern.data());
  }
  // Takes the reports, traces and the data directories of every ride with it, so nothing a test
  // saved is left for the next one.
  ~RaceRunTest() override { fs::remove_all(dir); }
  // Counted up before use, so the directories of a test's rides are "ride1", "ride2" and so on.
  int rides = 0;

  // --- through the game binary ---

  struct BinaryRun {
    // Stays -1 unless the command exited by itself, so checking for 0 also catches a run that was
    // ended by a signal.
    int exitCode = -1;
    // Stays a null value when no report file could be read; the tests check the exit code before
    // they look inside.
    Json report;
    std::vector<Json> trace;
  };
  struct Trace {
    // Has no default and must be given; the two limits below may be left out to read the trace
    // from the start or to its end.
    double every;     // seconds between lines
    double from = 0;  // only the lines from this time
    double to = 1e9;  // up to this one are read
  };
  // The game binary on the game's own scenes with a fresh data directory; `args` go on a
  // shell line as given.
  BinaryRun RunBinary(const std::string& args, const std::string& script,
                      std::optional<Trace> traceEvery = std::nullopt) {
    // Report and trace keep one name for all runs of a test, while the data directory gets a new
    // number each time, so a second run does not start from the first one's saves.
    const fs::path report = dir / "report.json";
    const fs::path trace = dir / "trace.jsonl";
    const fs::path data = dir / ("data-" + std::to_string(runs_++));
    // The leading assignment puts the scenes directory in the environment of this one command.
    // Paths are in single quotes, but `args` is not, so the shell splits it into separate flags.
    std::string command = "MOTOVIA_SCENES='" MOTOVIA_SCENES_DIR "' '" MOTOVIA_RUNNER
                          "' --headless --scene race " +
                          args + " --data-dir '" + data.string() + "' --script '" +
                          (kScripts / script).string() + "' --report '" + report.string() + "'";
    // Without a trace request neither flag is passed and the returned trace stays empty.
    if (traceEvery)
      command +=
          " --trace '" + trace.string() + "' --trace-every " + std::to_string(traceEvery->every);
    // std::system returns a wait status and not the exit code, hence the two macros. The program's
    // error output is discarded to keep the test log readable.
    const int status = std::system((command + " 2>/dev/null").c_str());
    BinaryRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (auto text = ReadWholeFile(report)) run.report = Json::parse(*text);
    if (traceEvery) {
      // Line n is written at (n + 1) * every seconds.
      std::ifstream in(trace);
      int n = 0;
      for (std::string line; std::getline(in, line); ++n) {
        const double at = (n + 1) * traceEvery->every;
        // The small slack keeps lines that lie exactly on a limit when the product is off by a
        // rounding error. Skipped lines are not parsed, which matters for long traces where only a
        // few are wanted.
        if (at < traceEvery->from - 1e-9 || at > traceEvery->to + 1e-9) continue;
        run.trace.push_back(Json::parse(line));
      }
    }
    return run;
  }

  // Returns the first object of that name, or null. The pointer leads into the report itself, so
  // the report must outlive it and must not be changed meanwhile.
  static const Json* ObjectIn(const Json& report, const std::string& name) {
    for (const Json& object : report["objects"])
      if (object["name"] == name) return &object;
    return nullptr;
  }
  // Looks only at the first object with the name: if that one lacks the component the result is
  // null, even when a later object of the same name has it.
  static const Json* ComponentIn(const Json& report, const std::string& name,
                                 const std::string& type) {
    const Json* object = ObjectIn(report, name);
    if (!object) return nullptr;
    for (const Json& component : (*object)["components"])
      if (component["type"] == type) return &component;
    return nullptr;
  }
  // Matches any part of the list of shown popups, so a shorter text would also match a longer
  // popup name that contains it.
  static bool PopupIn(const Json& report, const std::string& words) {
    return ShownPopups(report).find(words) != std::string::npos;
  }
  static bool LogOf(const Json& report, const std::string& line) {
    for (const Json& entry : report["log"])
      if (entry == line) return true;
    return false;
  }

  // --- the same frame loop in this process ---

  struct Options {
    int level = 1;
    int mode = 1;
    bool debug = false;
  };
  // Plays the script into the race scene as the runner does: each event just before the
  // first frame that reaches its time, then the frame. `everyFrame` looks at the state
  // after each frame.
  void Ride(
      const std::string& script, Options options, const std::function<void()>& everyFrame = [] {}) {
    // The launch options are static and keep their values from one ride to the next, so all of
    // them are written each time, and before the scene is loaded.
    LaunchOptions::level = options.level;
    LaunchOptions::mode = options.mode;
    LaunchOptions::debug = options.debug;
    // Each ride starts a new player's game: rows of one test must not see each other's saves.
    LaunchOptions::dataDir = fs::path(dir) / ("ride" + std::to_string(++rides));
    fs::create_directories(LaunchOptions::dataDir);
    LoadedScript loaded = LoadScript(kScripts / script);
    // A failed ASSERT returns from Ride only, not from the test that called it. The test's own
    // checks then meet time marks that are still -1.
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    ScriptPlayer player(std::move(loaded.events));
    ASSERT_TRUE(engine->LoadSceneNow("race"));
    for (;;) {
      // Events are due by the time the coming frame will reach, not by the time already shown; the
      // extra microsecond absorbs rounding in the summed frame times. The result is kept rather
      // than acted on, because the frame that receives the last events still has to be stepped.
      const bool lastFrame = !player.ApplyDue(*engine, Time::unscaledTime + kFrame + 1e-6);
      engine->Step(static_cast<float>(kFrame));
      everyFrame();
      // An ASSERT that fails inside `everyFrame` leaves only the callback, so the loop asks for it
      // here; otherwise the same failure would be repeated for every remaining frame.
      if (lastFrame || ::testing::Test::HasFatalFailure()) break;
    }
  }

  // Unscaled time keeps running while game time is held or slowed, and it is the clock that Ride
  // applies the scripts by.
  double Now() const { return Time::unscaledTime; }
  // Looked up afresh on each call and never kept across frames, since loading a scene replaces its
  // objects. Null when there is no bike or it lacks the component.
  Bike* TheBike() const {
    GameObject* object = engine->FindObject("bike");
    return object ? object->GetComponent<Bike>() : nullptr;
  }
  // Null while no object of that name exists, which the tests use to notice when a popup's text
  // appears.
  Label* LabelOf(const std::string& name) const {
    GameObject* object = engine->FindObject(name);
    return object ? object->GetComponent<Label>() : nullptr;
  }
  bool LogLine(const std::string& line) const {
    for (const std::string& entry : engine->logLines())
      if (entry == line) return true;
    return false;
  }

  fs::path dir;

 private:
  // Numbers the data directories of the binary runs from "data-0" on, separately from the
  // in-process rides.
  int runs_ = 0;
};

// ---------------------------------------------------------------- a first win

TEST_F(RaceRunTest, FirstRideOfLevelOneThroughTheBinaryIsWonAndTheBikeStops) {
  const BinaryRun run =
      RunBinary("--level 1 --mode 1", "first_win.txt", Trace{.every = 0.5, .to = 0.5});
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.trace.empty());

  // Half a second in: the level's name is up and the steering choice is offered.
  const Json& first = run.trace.front();
  // The same label name later carries the start signal and the popup titles, so its text means the
  // level's intro only this early in the race.
  const Json* intro = ComponentIn(first, "txtAnimated", "Label");
  ASSERT_TRUE(intro);
  EXPECT_EQ((*intro)["text"], "FASE 1");
  EXPECT_TRUE(ObjectIn(first, "popupConfigControls"));
  EXPECT_FALSE(first["statics"]["Game"]["raceStart"]);

  const Json& end = run.report;
  // The report shows the state at the end of the script, well after the finish, so these values
  // also show that the win was counted once and the distance stopped at the level's 500 m.
  EXPECT_EQ(end["statics"]["Game"]["raceFinishes"], 1);
  EXPECT_EQ(end["statics"]["Game"]["distance"], 500);
  EXPECT_TRUE(end["statics"]["Game"]["raceFinish"]);
  EXPECT_TRUE(PopupIn(end, "popup LevelFinished"));
  EXPECT_FALSE(PopupIn(end, "popup Lose"));
  const Json* bike = ComponentIn(end, "bike", "Bike");
  ASSERT_TRUE(bike);
  EXPECT_EQ((*bike)["speed"], 0) << "the bike brakes to a standstill after the finish";
  EXPECT_EQ(ObjectIn(end, "popupConfigControls"), nullptr) << "the choice closes once made";
}

TEST_F(RaceRunTest, TheLanguageFlagPicksTheRaceTexts) {
  // The last row leaves the language out and expects the same texts as language 1, which pins the
  // default.
  const struct {
    const char* args;
    const char* intro;
    const char* choice;
  } rows[] = {{"--level 7 --lang 0", "LEVEL 7", "CHOOSE STEER CONTROLS"},
              {"--level 7 --lang 1", "FASE 7", "ESCOLHA OS CONTROLES DE DIREÇÃO"},
              {"--level 7", "FASE 7", "ESCOLHA OS CONTROLES DE DIREÇÃO"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args);
    const BinaryRun run = RunBinary(row.args, "look_around.txt", Trace{.every = 0.6, .to = 0.6});
    ASSERT_EQ(run.exitCode, 0);
    // Interval and upper limit are both 0.6 s, so exactly one line is left; by then both the intro
    // and the choice are on screen.
    ASSERT_EQ(run.trace.size(), 1u);
    const Json* intro = ComponentIn(run.trace[0], "txtAnimated", "Label");
    const Json* choice = ComponentIn(run.trace[0], "txtTitle", "Label");
    ASSERT_TRUE(intro && choice);
    EXPECT_EQ((*intro)["text"], row.intro);
    EXPECT_EQ((*choice)["text"], row.choice);
  }
}

// Watches one ride closely: each time mark is -1 until its event is first seen and is not moved
// afterwards. The callback checks what must hold in every frame, the code after the ride checks
// the distances between the marks.
TEST_F(RaceRunTest, FirstRideOfLevelOneFrameByFrame) {
  double tapped = -1, started = -1, throttle = -1, firstGear = -1, won = -1;
  bool introShown = false, choiceOffered = false;
  int gearBefore = 0;
  std::vector<int> shifts;  // gears reached by shifting up, in order
  // The last moment the speed was still under the shift point of the gear engaged, from which the
  // delay of the next shift is measured.
  double lastBelowShift = -1;
  float wonSpeed = 0, zBefore = 0;
  std::vector<float> speedsAfterWin;

  Ride("first_win.txt", {}, [&] {
    Bike* bike = TheBike();
    ASSERT_TRUE(bike);
    // Only the first moments are looked at, because the label is reused for other texts later on.
    if (Now() < 0.6) {
      if (Label* intro = LabelOf("txtAnimated")) introShown |= intro->text == "FASE 1";
      choiceOffered |= engine->FindObject("popupConfigControls") != nullptr;
    }
    // The choice counts as made when its popup is gone. Were the popup missing from the first
    // frame on, this would be set at once, and the check for at least 0.7 s after the ride would
    // fail.
    if (tapped < 0 && !engine->FindObject("popupConfigControls")) tapped = Now();
    if (started < 0 && Game::raceStart) {
      started = Now();
      Label* start = LabelOf("txtAnimated");
      // The signal must already be up in the very frame in which the race counts as started.
      EXPECT_TRUE(start && start->text == "COMEÇOU!");
    }
    if (throttle < 0 && bike->accelerating) throttle = Now();

    // The race's distance is the bike's travel in whole metres until the finish, as the
    // race read it this frame: before or after the bike moved.
    EXPECT_EQ(Game::distance, std::nearbyint(Game::distance));
    const float z = bike->gameObject().transform().position().z;
    // The comparison ends with the finish: the distance then stays at 500 while the bike still
    // rolls on. One metre is 3.6 units of z, so 500 m corresponds to z = 1800.
    if (!Game::raceFinish) {
      EXPECT_TRUE(Game::distance == static_cast<float>(RoundToEven(z / 3.6f)) ||
                  Game::distance == static_cast<float>(RoundToEven(zBefore / 3.6f)))
          << Game::distance << " m at z " << z;
    }
    // Kept for the next frame, where the distance may still be the one read before the bike moved.
    zBefore = z;

    // Shifts: never below nine tenths of the gear's limit, and on the first tick past it.
    if (bike->gear == 1 && firstGear < 0) firstGear = Now();
    // Engaging first gear from 0 is not a shift and is left out by `gearBefore >= 1`; shifts after
    // the finish are not judged either.
    if (bike->gear > gearBefore && gearBefore >= 1 && !Game::raceFinish) {
      // The limit of the gear being left, not of the one just reached: a shift from 1 to 2 is
      // measured against gearSpeed[1].
      const float limit = bike->gearSpeed[static_cast<size_t>(gearBefore)];
      EXPECT_GE(bike->speed, 0.9f * limit) << "shift into gear " << bike->gear;
      // The gear is decided on a 0.1 s tick, so the speed may pass the shift point just after one
      // tick and wait for the next; one more frame is allowed for noticing it.
      EXPECT_LE(Now() - lastBelowShift, 0.1 + kFrame + 1e-6) << "shift into gear " << bike->gear;
      shifts.push_back(bike->gear);
    }
    // Must come after the shift check above, which needs the mark of the old gear. From here on
    // the new gear's limit counts. The top gear is left out, as there is nothing to shift up to.
    if (bike->gear >= 1 && bike->gear < bike->gears &&
        bike->speed < 0.9f * bike->gearSpeed[static_cast<size_t>(bike->gear)])
      lastBelowShift = Now();
    gearBefore = bike->gear;

    if (won < 0 && Game::raceFinish) {
      // Taken in the first frame of the finish, before the braking, so the speed must still be
      // above 0 here.
      won = Now();
      wonSpeed = bike->speed;
      EXPECT_EQ(Game::distance, 500);
      EXPECT_EQ(Game::raceFinishes, 1);
      EXPECT_TRUE(PopupShown("popup LevelFinished")) << "the popup comes in the frame of the finish";
    }
    // The bike sees the end of the race on its own next tick and brakes from there.
    if (won >= 0 && bike->raceFinish) speedsAfterWin.push_back(bike->speed);
  });

  EXPECT_TRUE(introShown);
  EXPECT_TRUE(choiceOffered);
  // Rules out a choice that closed by itself or never opened; the script makes it no earlier than
  // 0.7 s.
  ASSERT_GT(tapped, 0.7 - 1e-6);
  // The countdown runs 3 s from the choice.
  EXPECT_NEAR(started - tapped, 3.0, kFrame + 1e-6);
  // The throttle engages first gear on the bike's next 0.1 s tick.
  EXPECT_NEAR(throttle, 4.0, kFrame);
  // First gear must come after the throttle, not with the start signal, which is given earlier.
  EXPECT_GT(firstGear, 4.0);
  EXPECT_LE(firstGear - throttle, 0.1 + kFrame + 1e-6);
  // Every gear of the box, one after another, by the finish of 500 m.
  std::vector<int> everyGear;
  // First gear is engaged rather than shifted into, so the expected list begins at 2 and ends at
  // the top gear. Comparing whole lists also catches a skipped or repeated gear.
  for (int g = 2; g <= TheBike()->gears; ++g) everyGear.push_back(g);
  EXPECT_EQ(shifts, everyGear);
  ASSERT_GT(won, 0);
  EXPECT_GT(wonSpeed, 0);
  // Without this check, a bike that never noticed the finish would make the comparison loop below
  // pass with nothing to compare.
  ASSERT_FALSE(speedsAfterWin.empty());
  EXPECT_EQ(speedsAfterWin.back(), 0);
  for (size_t i = 1; i < speedsAfterWin.size(); ++i)
    EXPECT_LE(speedsAfterWin[i], speedsAfterWin[i - 1]) << "braking after the finish";
  EXPECT_EQ(Game::falls, 0);
}

// The same measurement as in the normal ride, from the popup's disappearance to the start, but
// with the debug option the countdown takes 1 s instead of 3. The two debug labels must exist as
// well.
TEST_F(RaceRunTest, DebugModeStartsOneSecondAfterTheChoice) {
  double tapped = -1, started = -1;
  Ride("look_around.txt", {.debug = true}, [&] {
    if (tapped < 0 && !engine->FindObject("popupConfigControls")) tapped = Now();
    if (started < 0 && Game::raceStart) started = Now();
  });
  ASSERT_GT(tapped, 0);
  EXPECT_NEAR(started - tapped, 1.0, kFrame + 1e-6);
  EXPECT_TRUE(engine->FindObject("txtDebug"));
  EXPECT_TRUE(engine->FindObject("txtFps"));
}

// ---------------------------------------------------------------- the clock runs out

TEST_F(RaceRunTest, TimeModeClockRunsOutThroughTheBinary) {
  // No limits are given, so every line of the trace is read, one for each second.
  const BinaryRun run = RunBinary("--level 1 --mode 2", "clock_out.txt", Trace{.every = 1});
  ASSERT_EQ(run.exitCode, 0);
  bool sawFiftyNine = false, sawRed = false;
  for (const Json& line : run.trace) {
    const Json* clock = ComponentIn(line, "txtTime", "Label");
    ASSERT_TRUE(clock);
    const std::string text = (*clock)["text"];
    sawFiftyNine |= text.starts_with("00:59:");
    const float left = line["statics"]["Game"]["levelTime"];
    // The report holds the colour as an array of numbers; read as floats it can be compared
    // exactly, since red consists of zeros and ones only.
    if ((*clock)["color"].get<std::vector<float>>() == std::vector<float>(kRed, kRed + 4)) {
      sawRed = true;
      EXPECT_LE(left, 11) << "red only in the last 11 s";
    } else {
      // The two bounds overlap on purpose, because the colour changes on a tick somewhere between
      // 11 and 10 s. At 10.6 s left either colour is accepted, at 11.5 s only white, at 9.9 s only
      // red.
      EXPECT_GT(left, 10) << "white until a tick in the last 11 s";
    }
  }
  EXPECT_TRUE(sawFiftyNine);
  EXPECT_TRUE(sawRed);

  const Json& end = run.report;
  // Exactly 0: the clock must stop there and not run below it in the frame that uses up the rest.
  EXPECT_EQ(end["statics"]["Game"]["levelTime"], 0);
  EXPECT_TRUE(end["statics"]["Game"]["raceFinish"]);
  const Json* clock = ComponentIn(end, "txtTime", "Label");
  ASSERT_TRUE(clock);
  EXPECT_EQ((*clock)["text"], "00:00:00");
  const Json* game = ComponentIn(end, "Game", "Game");
  ASSERT_TRUE(game);
  EXPECT_TRUE((*game)["timesUp"]);
  // A fresh game has no cristals, so no continue is offered.
  EXPECT_TRUE(PopupIn(end, "popup Lose"));
  EXPECT_FALSE(PopupIn(end, "popup small TimesUp"));
  EXPECT_EQ(end["statics"]["Game"]["raceFinishes"], 0);
}

// Plays the same script twice, with and without a cristal. The clock must behave alike in both
// rides, and only the popup that follows the end differs.
TEST_F(RaceRunTest, TimeModeClockFrameByFrameAndTheOfferComesLater) {
  const struct {
    int cristals;
    const char* decision;
  } rows[] = {{0, "popup Lose"}, {1, "popup small TimesUp"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.decision);
    // The old engine is destroyed before the static state is reset, so nothing of the first row
    // lives on into the second. The cristals are set after the reset, which could otherwise
    // overwrite them.
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    DataManager::cristal = row.cristals;

    double started = -1, timeUp = -1, decided = -1, turnedRed = -1;
    // Starts at the full 60 s, so the first frame already has to respect the rule that the clock
    // never rises.
    float previous = 60;
    Ride("clock_out.txt", {.mode = 2}, [&] {
      Label* clock = LabelOf("txtTime");
      ASSERT_TRUE(clock);
      if (started < 0 && Game::raceStart) started = Now();
      if (started < 0) {
        EXPECT_EQ(Game::levelTime, 60) << "the clock waits for the start";
      }
      // Text and value are compared in the same frame, so a label that lagged one frame behind
      // would fail as soon as the clock runs.
      EXPECT_EQ(clock->text, Functions::FormatTime(Game::levelTime));
      // The start signal comes after the race's own update of that frame.
      if (started >= 0 && Now() > started + 1.5 * kFrame && Now() < started + 1) {
        EXPECT_TRUE(clock->text.starts_with("00:59:")) << clock->text;
      }
      EXPECT_LE(Game::levelTime, previous);
      previous = Game::levelTime;
      const bool red = clock->color == Color{1, 0, 0, 1};
      if (red && turnedRed < 0) {
        turnedRed = Now();
        // Caught frame by frame, the change of colour itself can be placed between 11 and 10 s
        // left, more narrowly than the trace allows.
        EXPECT_LE(Game::levelTime, 11);
        EXPECT_GT(Game::levelTime, 10);
      }
      if (timeUp < 0 && Game::raceFinish) {
        timeUp = Now();
        EXPECT_EQ(Game::levelTime, 0);
        EXPECT_EQ(clock->text, "00:00:00");
      }
      // The decision comes 0.9 s after the end for either popup, so the delay does not depend on
      // the cristals.
      if (decided < 0 && PopupShown(row.decision)) decided = Now();
    });
    ASSERT_GT(timeUp, 0);
    EXPECT_NEAR(timeUp - started, 60, 2 * kFrame);
    EXPECT_NEAR(decided - timeUp, 0.9, kFrame + 1e-6);
    EXPECT_GT(turnedRed, 0);
  }
}

// ---------------------------------------------------------------- wheelie and falls

TEST_F(RaceRunTest, WheelieThenOffTheRoadEndsInAFallThroughTheBinary) {
  // Reads a quarter-second trace from just before the wheelie until the fall is due; the fall
  // itself is checked in the report.
  const BinaryRun run = RunBinary("--level 1 --mode 1", "wheelie_then_off_road_right.txt",
                                  Trace{.every = 0.25, .from = 9, .to = 16});
  ASSERT_EQ(run.exitCode, 0);
  bool noseUp = false, draining = false;
  // Starts at a full 100, so that the first line has something to be compared with.
  float balanceBefore = 100;
  for (const Json& line : run.trace) {
    const Json* bikeObject = ObjectIn(line, "bike");
    const Json* bike = ComponentIn(line, "bike", "Bike");
    ASSERT_TRUE(bikeObject && bike);
    const double t = line["unscaledTime"];
    const float pitch = (*bikeObject)["rotation"][0];
    // The pitch is reported between 0 and 360, so a lifted front wheel reads just below 360: 340
    // means 20 degrees up. The lower bound of 180 keeps small downward angles out.
    if (t > 9.1 && t < 10) noseUp |= pitch > 180 && pitch < 360;
    const float balance = (*bike)["balance"];
    // A loss counts only while the bike is reported out of bounds, so balance used up on the road
    // proves nothing here.
    if ((*bike)["overBound"] && balance < balanceBefore) draining = true;
    balanceBefore = balance;
  }
  EXPECT_TRUE(noseUp) << "Space lifts the front wheel";
  EXPECT_TRUE(draining) << "beside the road the reserve drains";
  const Json& end = run.report;
  EXPECT_TRUE((*ComponentIn(end, "bike", "Bike"))["fell"]);
  EXPECT_EQ(end["statics"]["Game"]["falls"], 1);
  EXPECT_EQ(end["statics"]["Game"]["raceFinishes"], 0);
  EXPECT_TRUE(PopupIn(end, "popup Lose"));
  EXPECT_FALSE(PopupIn(end, "popup LevelFinished"));
}

// Rides off the road to the right and to the left. Each row gets a new engine and one cristal, so
// the fall leads to the continue offer and not straight to the lost popup.
TEST_F(RaceRunTest, OffTheRoadOnEitherSideDrainsTheBalanceIntoAFall) {
  const struct {
    const char* script;
    float side;  // sign of x once off the road
  } rows[] = {{"wheelie_then_off_road_right.txt", 1}, {"off_road_left.txt", -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    engine.reset();
    ResetProgramState();
    engine = std::make_unique<Engine>(EngineOptions{MOTOVIA_SCENES_DIR});
    DataManager::cristal = 1;

    double fell = -1, offered = -1;
    // 360 means that no lifted wheel was seen yet; only angles above 180 are taken in, so the
    // smallest one is the highest wheelie.
    float lowestPitch = 360;
    bool drained = false;
    float balanceBefore = 0;
    Ride(row.script, {}, [&] {
      Bike* bike = TheBike();
      ASSERT_TRUE(bike);
      const Transform& at = bike->gameObject().transform();
      if (bike->wheelie && at.eulerAngles().x > 180)
        lowestPitch = std::min(lowestPitch, at.eulerAngles().x);
      // The rider's side is checked only until the fall, while riding beside the road still drains
      // the balance.
      if (bike->overBound && !bike->fell) {
        EXPECT_GT(at.position().x * row.side, 0);
        drained |= bike->balance < balanceBefore;
      }
      balanceBefore = bike->balance;
      if (fell < 0 && Game::raceFinish) {
        fell = Now();
        EXPECT_TRUE(bike->fell);
        // At or below 0, as the last drain may take more than was left.
        EXPECT_LE(bike->balance, 0);
        EXPECT_EQ(Game::falls, 1);
      }
      if (offered < 0 && PopupShown("popup small Fell")) offered = Now();
    });
    EXPECT_TRUE(drained);
    ASSERT_GT(fell, 0);
    EXPECT_NEAR(offered - fell, 0.9, kFrame + 1e-6) << "with a cristal the continue is offered";
    // Only the first script contains a wheelie, so only that row has an angle to check.
    if (row.side > 0) {
      EXPECT_LT(lowestPitch, 360);
    }
  }
}

// Takes the continue by calling the game directly from the callback, in the frame where the offer
// appears, so its effects can be read at once. The script then carries the same ride on to the
// finish.
TEST_F(RaceRunTest, AContinueGetsTheRiderUpAndTheRaceIsWonAfterAll) {
  DataManager::cristal = 1;
  double offered = -1, continued = -1, won = -1;
  Ride("continue_after_fall.txt", {.level = 3}, [&] {
    Bike* bike = TheBike();
    ASSERT_TRUE(bike);
    if (offered < 0 && PopupShown("popup small Fell")) {
      offered = Now();
      // Called after the frame has been stepped; the checks that follow therefore see what
      // Continue itself did, not what a later update made of it.
      engine->FindObject("Game")->GetComponent<Game>()->Continue();
      continued = Now();
      EXPECT_FALSE(bike->fell);
      EXPECT_FALSE(Game::raceFinish);
      EXPECT_EQ(bike->balance, bike->balanceMax);
      EXPECT_EQ(bike->gameObject().transform().position().x, 0) << "back on the road centre";
      // The one cristal pays for the one continue, which leaves none of either, and the price for
      // another has gone up from 1 to 2.
      EXPECT_EQ(DataManager::cristal, 0);
      EXPECT_EQ(Game::continuesLeft, 0);
      EXPECT_EQ(Game::cristalsRequired, 2);
    }
    // Continue cleared the finish flag, so the next time it is set means the finish line and not
    // the old fall.
    if (continued > 0 && won < 0) {
      EXPECT_FALSE(bike->fell) << "the rider stays up once back on the road";
      if (Game::raceFinish) won = Now();
    }
  });
  ASSERT_GT(offered, 0);
  ASSERT_GT(won, continued);
  EXPECT_EQ(Game::raceFinishes, 1);
  // Winning afterwards does not take the fall back: both counters stand at 1 for the same race.
  EXPECT_EQ(Game::falls, 1);
  EXPECT_EQ(Game::distance, 700);
  EXPECT_TRUE(PopupShown("popup LevelFinished"));
  int saves = 0;
  // Adds 1 for each line that begins this way, whatever follows in it.
  for (const std::string& line : engine->logLines()) saves += line.starts_with("Game Saved.");
  EXPECT_EQ(saves, 2) << "credited at the fall and again at the win";
}

// The report is taken after the restart, so it has to look like a race that has just been loaded,
// while level and mode must have survived the reload.
TEST_F(RaceRunTest, RKeyRestartsTheRaceThroughTheBinary) {
  const BinaryRun run = RunBinary("--level 2 --mode 2", "restart.txt");
  ASSERT_EQ(run.exitCode, 0);
  const Json& end = run.report;
  EXPECT_EQ(end["scene"], "race");
  EXPECT_TRUE(end["statics"]["SceneControl"]["sameScene"]);
  // A new load of the race: the bike is back at the start and the countdown waits again
  // for the steering choice, which a player without a won race is offered every time.
  const Json* bike = ObjectIn(end, "bike");
  ASSERT_TRUE(bike);
  EXPECT_EQ((*bike)["position"][2], 0);
  EXPECT_FALSE(end["statics"]["Game"]["raceStart"]);
  EXPECT_EQ(end["statics"]["Game"]["distance"], 0);
  EXPECT_EQ(end["statics"]["Game"]["levelTime"], 60);
  EXPECT_TRUE(ObjectIn(end, "popupConfigControls"));
  EXPECT_EQ(end["statics"]["LevelManager"]["level"], 2);
  EXPECT_EQ(end["statics"]["LevelManager"]["gameMode"], 2);
  // Counted by path rather than by name, so only objects at that exact place are taken. A count of
  // 2 would mean that the restart had left an old object behind or created a second one.
  int bikes = 0, settingsRecords = 0;
  for (const Json& object : end["objects"]) {
    bikes += object["path"] == "bike";
    settingsRecords += object["path"] == "Settings";
  }
  EXPECT_EQ(bikes, 1);
  EXPECT_EQ(settingsRecords, 1);
  // The race is loaded twice in this run, yet this line may appear only once: the setup it reports
  // is not repeated by a restart.
  int levelsSet = 0;
  for (const Json& line : end["log"]) levelsSet += line == "Levels Set";
  EXPECT_EQ(levelsSet, 1);
}

// ---------------------------------------------------------------- themes

TEST_F(RaceRunTest, LevelsPickTheirThemeThroughTheBinary) {
  const struct {
    int level;
    const char* tile;
    const char* sky;
    float intensity;
    // Left empty where the camera colour is not part of the check, as for level 61.
    std::optional<Color> background;
  } rows[] = {
      {35, "road_mountains_", "sky4", 0.8f, Color{207 / 255.0f, 208 / 255.0f, 216 / 255.0f, 1}},
      {61, "road_bridge_", "sky2", 1, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    const BinaryRun run = RunBinary("--level " + std::to_string(row.level), "look_around.txt");
    ASSERT_EQ(run.exitCode, 0);
    const Json& end = run.report;
    EXPECT_EQ(end["statics"]["LevelManager"]["level"], row.level);
    const Json* road = ComponentIn(end, "RoadManager", "RoadManager");
    ASSERT_TRUE(road);
    // An empty list would let the loop below pass without looking at a single tile.
    ASSERT_FALSE((*road)["activeTiles"].empty());
    for (const Json& tile : (*road)["activeTiles"])
      EXPECT_TRUE(tile.get<std::string>().starts_with(std::string("@") + row.tile)) << tile;
    // Goes through all six skies, so besides the expected one being active the other five must be
    // off.
    for (int n = 1; n <= 6; ++n) {
      const std::string name = "sky" + std::to_string(n);
      const Json* sky = ObjectIn(end, name);
      ASSERT_TRUE(sky);
      EXPECT_EQ((*sky)["active"], name == row.sky) << name;
    }
    // Read back as a float before comparing: 0.8 as a double and 0.8f are different numbers, and
    // the comparison is exact.
    EXPECT_EQ((*ComponentIn(end, "light", "Light"))["intensity"].get<float>(), row.intensity);
    if (row.background) {
      const Color c = *row.background;
      EXPECT_EQ(
          (*ComponentIn(end, "camera", "Camera"))["backgroundColor"].get<std::vector<float>>(),
          (std::vector<float>{c.r, c.g, c.b, c.a}));
    }
  }
}

// ---------------------------------------------------------------- the result popup

// The result's centre and right columns as the race's figures in the report read.
std::pair<std::string, std::string> ResultColumns(const Json& game) {
  // The plural starts above 1, so 0 and 1 read "0 pt" and "1 pt", and 2 reads "2 pts". Unlike the
  // money helper it adds no line break.
  const auto points = [](float v) { return FloatToText(v) + (v > 1 ? " pts" : " pt"); };
  const auto money = [](const Json& v) { return "$ " + FloatToText(v.get<float>()) + "\n"; };
  // Six lines in the order of the popup: distance, level, close overtakes, wheeling, top speed,
  // total. Only the top speed is rounded to a whole number here; the other figures are printed as
  // they stand.
  std::string centre = FloatToText(game["distance"].get<float>()) + " m\n" +
                       points(game["levelPoints"].get<float>()) + "\n" +
                       points(game["closeOvertakesPoints"].get<float>()) + "\n" +
                       points(game["wheelingPoints"].get<float>()) + "\n" +
                       std::to_string(RoundToEven(game["topSpeed"].get<float>())) + " km/h\n" +
                       points(game["totalPoints"].get<float>()) + "\n";
  // The line order has to match the centre column, since the popup shows both side by side.
  std::string right = money(game["distanceBonus"]) + money(game["finishBonus"]) +
                      money(game["closeOvertakesBonus"]) + money(game["wheelingBonus"]) +
                      money(game["topSpeedBonus"]) + money(game["totalBonus"]);
  return {centre, right};
}
// Passes a missing component on as null, so it can be wrapped directly around ComponentIn.
const Json* Field(const Json* component, const char* name) {
  return component && component->contains(name) ? &(*component)[name] : nullptr;
}

// Finds two moments in the trace, the first line after the finish and one half a second later,
// because the popup opens with its title and fills in its figures afterwards. The report then
// shows the race that the next-level button started.
TEST_F(RaceRunTest, AWonLevelShowsItsResultAndLeadsToTheNextLevelThroughTheBinary) {
  const struct {
    const char* lang;
    const char* title;
  } rows[] = {{"0", "LEVEL 3 FINISHED"}, {"1", "FASE 3 FINALIZADA"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    const BinaryRun run = RunBinary(std::string("--level 3 --mode 1 --lang ") + row.lang,
                                    "win_level3_next.txt", Trace{.every = 0.1, .from = 35});
    ASSERT_EQ(run.exitCode, 0);
    // Both point into the trace vector, which is not changed after the run, so they stay valid to
    // the end of the row.
    const Json *won = nullptr, *content = nullptr;
    double wonAt = 0;
    for (const Json& line : run.trace) {
      if (!won && line["statics"]["Game"]["raceFinish"] == true) {
        won = &line;
        wonAt = line["time"];
      }
      // The first line at least half a second after the finish.
      if (won && !content && line["time"].get<double>() >= wonAt + 0.5 - 1e-6) content = &line;
    }
    ASSERT_TRUE(won && content) << "the race was not won before 36.6 s";
    const Json& game = (*won)["statics"]["Game"];
    // These two figures are conditions of the checks below: with money picked up on the road the
    // left column would use another text than the one without the item line.
    ASSERT_EQ(game["itemsMoneyGot"], 0);
    ASSERT_EQ(game["falls"], 0);
    // The popup's frame comes with the finish: its title, and its content still hidden.
    const Json* title = ComponentIn(*won, "txtAnimated", "Label");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["text"], row.title);
    EXPECT_TRUE(PopupIn(*won, "popup LevelFinished"));
    const Json* hidden = ObjectIn(*won, "content");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE((*hidden)["active"]);
    if (std::string(row.lang) == "1") continue;  // the figures are the same in either language

    // Half a second later the columns: six lines each, the race's own figures.
    EXPECT_TRUE((*ObjectIn(*content, "content"))["active"]);
    const Json* left = ComponentIn(*content, "txtLeft", "Translate");
    EXPECT_EQ(*Field(left, "id"), "txtFinishStatsNoItem");
    // The expected texts are built from the figures of the same trace line as the labels, so
    // nothing can change between the two readings.
    const auto [centre, right] = ResultColumns((*content)["statics"]["Game"]);
    EXPECT_EQ(*Field(ComponentIn(*content, "txtCenter", "Label"), "text"), centre);
    EXPECT_EQ(*Field(ComponentIn(*content, "txtRight", "Label"), "text"), right);
    EXPECT_EQ(*Field(ComponentIn(*content, "txtLeft", "Label"), "text"),
              "Distance Traveled\nLevel\nClose Overtakes\nWheeling\nTop Speed\nTOTAL\n");
    // Counts the line breaks as a check on the helper itself, which would otherwise be compared
    // only with a popup that might share its omission.
    EXPECT_EQ(std::count(centre.begin(), centre.end(), '\n'), 6);
    EXPECT_TRUE(ObjectIn(*content, "btNext"));
    EXPECT_TRUE(ObjectIn(*content, "btRewarded"));

    // "btNext" starts the race of level 4.
    const Json& end = run.report;
    // The scene has the same name as before, so it is the level, the cleared race figures and the
    // closed popup that show a new race was started.
    EXPECT_EQ(end["scene"], "race");
    EXPECT_EQ(end["statics"]["LevelManager"]["level"], 4);
    EXPECT_FALSE(end["statics"]["Game"]["raceFinish"]);
    EXPECT_EQ(end["statics"]["Game"]["distance"], 0);
    EXPECT_EQ(ObjectIn(end, "popup"), nullptr);
    const Json* intro = ComponentIn(end, "txtAnimated", "Label");
    ASSERT_TRUE(intro);
    EXPECT_EQ((*intro)["text"], "LEVEL 4");
  }
}

// ---------------------------------------------------------------- the continue offer

TEST_F(RaceRunTest, AFallOffersAContinueThatCountsDownIntoTheLostPopup) {
  DataManager::cristal = 1;
  double fell = -1, titled = -1, offered = -1, lost = -1;
  std::vector<std::pair<double, std::string>> counts;  // each new countdown text and when
  int popupsAtLoss = -1;
  std::string price, title;
  Ride("fall_level3.txt", {.level = 3}, [&] {
    if (fell < 0 && Game::raceFinish) fell = Now();
    if (titled < 0 && PopupShown("popup small Fell")) {
      titled = Now();
      title = LabelOf("txtAnimated")->text;
    }
    // The countdown label does not exist until the popup's content is shown, so its first
    // appearance marks the start of the offer, half a second after the title.
    if (Label* countdown = LabelOf("txtCountdown")) {
      if (offered < 0) {
        offered = Now();
        price = LabelOf("txtCenter")->text;
      }
      // Stored only when the text changes, so each number appears once with the time it was first
      // seen.
      if (counts.empty() || counts.back().second != countdown->text)
        counts.emplace_back(Now(), countdown->text);
    }
    if (lost < 0 && PopupShown("popup Lose")) {
      lost = Now();
      EXPECT_TRUE(Game::raceFinish);
      // The list ends every popup name with a semicolon, so counting those gives the number of
      // popups shown.
      popupsAtLoss = static_cast<int>(std::ranges::count(ShownPopups(*engine), ';'));
    }
  });
  ASSERT_GT(fell, 0);
  EXPECT_NEAR(titled - fell, 0.9, kFrame + 1e-6);
  EXPECT_EQ(title, "CAIU");
  EXPECT_NEAR(offered - titled, 0.5, kFrame + 1e-6);
  EXPECT_EQ(price, "Continuar por 1 cristal?");
  // The numbers 5 to 0 make six texts, one second apart: "5" at 0 s, "0" at 5 s. The lost popup
  // follows at 6 s, so "0" also stays up for a full second.
  ASSERT_EQ(counts.size(), 6u);
  for (size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].second, std::to_string(5 - static_cast<int>(i)));
    EXPECT_NEAR(counts[i].first - offered, static_cast<double>(i), kFrame + 1e-6) << i;
  }
  EXPECT_NEAR(lost - offered, 6.0, kFrame + 1e-6);
  // In the frame of the loss the offer is on its way out; a frame later only the result.
  EXPECT_LE(popupsAtLoss, 2);
  EXPECT_EQ(ShownPopups(*engine), "popup Lose;");
  EXPECT_TRUE(Game::raceFinish);
  EXPECT_EQ(DataManager::cristal, 1);
  ASSERT_TRUE(engine->FindObject("PopupManager"));
  // The counter is back at 6 after running out, so a later offer would begin from the top again.
  EXPECT_EQ(engine->FindObject("PopupManager")->GetComponent<PopupManager>()->countdown, 6);
}

// Interrupts the first countdown at "3" and then forces a second fall, to show that the second
// offer starts over and asks for the higher price.
TEST_F(RaceRunTest, TakingTheContinueAtThreeGetsTheRiderUpAndTheNextOfferStartsAtFive) {
  // Travel mode: two continues, for one cristal and then two.
  DataManager::cristal = 3;
  double tapped = -1, continued = -1, refell = -1;
  bool blinked = false;
  std::vector<std::string> secondCounts;
  std::string secondPrice;
  int offers = 0;
  Ride("fall_level3.txt", {.level = 3, .mode = 3}, [&] {
    Bike* bike = TheBike();
    ASSERT_TRUE(bike);
    Label* countdown = LabelOf("txtCountdown");
    // `tapped < 0` makes this happen once, at the first offer; the second countdown also passes
    // "3" but is left to run.
    if (countdown && (secondCounts.empty() || offers == 1) && tapped < 0 &&
        countdown->text == "3") {
      // A finger on "btContinue", delivered with the next frame.
      const auto rect = engine->service<UiSystem>().ScreenRectOf(*engine->FindObject("btContinue"));
      ASSERT_TRUE(rect);
      // Down and up are queued together after the current frame, so both reach the button in the
      // next one. The position is taken from the button's rectangle on screen and does not depend
      // on the layout.
      engine->service<InputState>().PushPointer({1, PointerAction::Down, rect->center()});
      engine->service<InputState>().PushPointer({1, PointerAction::Up, rect->center()});
      tapped = Now();
      offers = 1;
    }
    // The finish flag goes off only when the continue is accepted, which makes it the sign that
    // the tap arrived.
    if (tapped > 0 && continued < 0 && !Game::raceFinish) {
      continued = Now();
      EXPECT_FALSE(bike->fell);
      // Three cristals less the price of one; the remaining two are just enough for the second
      // offer.
      EXPECT_EQ(DataManager::cristal, 2);
      EXPECT_EQ(engine->FindObject("PopupManager")->GetComponent<PopupManager>()->countdown, 6);
    }
    if (continued > 0 && refell < 0) {
      blinked |= bike->hide;
      // Once the blinking is over the rider goes down again.
      if (Now() - continued > 3.2) {
        // Called directly, as the script has no second fall; the game has to notice it and make
        // its offer in the following frames.
        bike->Fall();
        refell = Now();
      }
    }
    if (refell > 0 && countdown) {
      if (secondPrice.empty()) secondPrice = LabelOf("txtCenter")->text;
      if (secondCounts.empty() || secondCounts.back() != countdown->text)
        secondCounts.push_back(countdown->text);
    }
  });
  ASSERT_GT(tapped, 0);
  ASSERT_GT(continued, 0);
  // Centred on one frame with one frame of slack, this accepts a continue within two frames of the
  // tap.
  EXPECT_NEAR(continued - tapped, kFrame, kFrame + 1e-6);
  EXPECT_TRUE(blinked) << "the rider blinks after getting up";
  ASSERT_GT(refell, 0);
  ASSERT_FALSE(secondCounts.empty());
  EXPECT_EQ(secondCounts.front(), "5");
  EXPECT_EQ(secondPrice, "Continuar por 2 cristais?");
}


TEST_F(RaceRunTest, ALostRaceSaysTryAgainOffersNoNextLevelAndNoAdvertisementPaysNothing) {
  const BinaryRun run =
      RunBinary("--level 3 --mode 1 --lang 0 --ads none", "lose_level3_rewarded.txt",
                Trace{.every = 0.5, .from = 23.5, .to = 23.5});
  ASSERT_EQ(run.exitCode, 0);
  // The limits are equal, so only the line for 23.5 s is kept: the state before the button is
  // pressed, to be compared with the report.
  ASSERT_EQ(run.trace.size(), 1u);
  const Json& before = run.trace[0];
  const Json& end = run.report;
  EXPECT_EQ(ShownPopups(end), "popup Lose;");
  EXPECT_EQ(*Field(ComponentIn(end, "txtAnimated", "Label"), "text"), "TRY AGAIN");
  // A lost race offers the way back and to the level list, while the button to the next level must
  // not exist at all.
  EXPECT_TRUE(ObjectIn(end, "btRestart"));
  EXPECT_TRUE(ObjectIn(end, "btLevels"));
  EXPECT_EQ(ObjectIn(end, "btNext"), nullptr);
  // Without an advertisement to show the button says so, and the money stays as it was.
  EXPECT_EQ(*Field(ComponentIn(end, "txtRewarded", "Label"), "text"), "INTERNET NOT FOUND");
  EXPECT_EQ(end["statics"]["DataManager"]["m"], before["statics"]["DataManager"]["m"]);
  EXPECT_EQ(end["statics"]["Game"]["totalBonus"], before["statics"]["Game"]["totalBonus"]);
  EXPECT_FALSE(end["statics"]["Game"]["rewardPaid"]);
  // Lost: no level points, nor a finish part, on the lost popup's lines.
  EXPECT_EQ(end["statics"]["Game"]["levelPoints"], 0);
}

// ---------------------------------------------------------------- the house advertisements

// The rewarded card of our own provider, watched to its end: the money rises by half the
// result's money once, when the countdown reaches 0 (not before, and not again when the
// card closes), with the "money" sound; the right column shows the raised total and the
// button goes. The game's clock stands still while the card is up.
TEST_F(RaceRunTest, TheHouseRewardedCardPaysHalfTheResultOnceWhenItsCountdownEnds) {
  const BinaryRun run =
      RunBinary("--level 3 --mode 1 --lang 0 --ads house", "win_level3_rewarded.txt",
                Trace{.every = 0.5, .from = 36.5, .to = 43.5});
  ASSERT_EQ(run.exitCode, 0);
  // From 36.5 to 43.5 s in steps of 0.5 there are 15 lines; the helper below relies on none of
  // them missing.
  ASSERT_EQ(run.trace.size(), 15u);
  // Turns a time into its line: 39.5 gives (39.5 - 36.5) / 0.5 = 6. Times must be half-second
  // steps within the traced span.
  const auto at = [&](double seconds) -> const Json& {
    return run.trace[static_cast<size_t>(std::lround((seconds - 36.5) / 0.5))];
  };
  const auto money = [](const Json& state) {
    return state["statics"]["DataManager"]["m"].get<float>();
  };
  const auto moneySounds = [](const Json& state) {
    int count = 0;
    // A search that may match only at position 0 tests for the beginning of the line, so whatever
    // follows the sound's name is ignored.
    for (const Json& line : state["log"])
      count += line.get<std::string>().rfind("sound money", 0) == 0;
    return count;
  };
  const Json& before = at(36.5);
  ASSERT_TRUE(ObjectIn(before, "btRewarded"));
  EXPECT_TRUE((*ObjectIn(before, "btRewarded"))["active"].get<bool>());
  const float bonus = before["statics"]["Game"]["totalBonus"].get<float>();
  // Rounded to a whole amount, with halves going to the even number: a result of 25 adds 12, one
  // of 27 adds 14.
  const float extra = std::nearbyint(bonus * 0.5f);
  // With nothing to add, paid and unpaid would look the same and the checks below would prove
  // nothing.
  ASSERT_GT(extra, 0);

  // The card opened at 37 s and counts down on the real clock while game time is held.
  const Json& watching = at(39.5);
  ASSERT_TRUE(ObjectIn(watching, "adRewarded"));
  EXPECT_EQ(*Field(ComponentIn(watching, "txtAdCountdown", "Label"), "text"), "REWARD IN 3");
  // Game time is equal in two lines taken 1.5 s apart, which shows that it is stopped and not
  // merely slowed.
  EXPECT_EQ(watching["time"], at(38)["time"]);
  // Still unpaid at 41.5 s and paid at 42.5 s, while the card is open; the unchanged amount at
  // 43.5 s shows that closing it does not pay again.
  for (const double t : {37.0, 38.0, 39.5, 41.5}) EXPECT_EQ(money(at(t)), money(before)) << t;
  for (const double t : {42.5, 43.5}) EXPECT_EQ(money(at(t)), money(before) + extra) << t;
  EXPECT_EQ(*Field(ComponentIn(at(42.5), "txtAdCountdown", "Label"), "text"), "REWARD EARNED");

  const Json& end = run.report;
  EXPECT_EQ(money(end), money(before) + extra) << "paid once";
  // Compared with the count before the card, since the ride itself may have played the sound
  // already.
  EXPECT_EQ(moneySounds(end), moneySounds(before) + 1);
  EXPECT_EQ(end["statics"]["Game"]["totalBonus"], bonus + extra);
  EXPECT_EQ(ObjectIn(end, "adRewarded"), nullptr) << "closed at 43 s";
  const Json* button = ObjectIn(end, "btRewarded");
  // Either outcome is accepted, a button removed from the scene or one that is only switched off.
  EXPECT_TRUE(!button || !(*button)["active"].get<bool>()) << "the button is gone";
  const std::string right =
      Field(ComponentIn(end, "txtRight", "Label"), "text")->get<std::string>();
  // The total is the last line of the column, so looking at the end of the text is enough.
  EXPECT_TRUE(right.ends_with("$ " + FloatToText(bonus + extra) + "\n")) << right;
  EXPECT_GT(end["time"].get<double>(), at(43.5)["time"].get<double>()) << "game time runs again";
}

// A rewarded advertisement that closes without earning (the scripted "noreward") pays
// nothing, and the game's clock runs again once it has closed.
TEST_F(RaceRunTest, ARewardedAdvertisementClosedUnearnedPaysNothing) {
  const BinaryRun run =
      RunBinary("--level 3 --mode 1 --lang 0 --ads noreward", "win_level3_rewarded.txt",
                Trace{.every = 0.5, .from = 36.5, .to = 36.5});
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.trace.size(), 1u);
  // The single line from just before the button is pressed; money, result and game time at the end
  // are all measured against it.
  const Json& before = run.trace[0];
  const Json& end = run.report;
  EXPECT_EQ(end["statics"]["DataManager"]["m"], before["statics"]["DataManager"]["m"]);
  EXPECT_EQ(end["statics"]["Game"]["totalBonus"], before["statics"]["Game"]["totalBonus"]);
  // The flag must stay off too, so a card closed early is not recorded as a reward already given.
  EXPECT_FALSE(end["statics"]["Game"]["rewardPaid"]);
  // Shown at 37 s, it held game time for its one second, then let it run again.
  EXPECT_NEAR(end["time"].get<double>() - before["time"].get<double>(), 7.5 - 1, 0.05);
}

}  // namespace
}  // namespace motovia
