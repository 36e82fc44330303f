// The player's own controls: the file they are kept in, the controls page reached from the
// settings (a key put on an action rides the bike and the pause's hint names it, a key
// another action has is refused with a note, the defaults come back), the keys' focus
// ring on that page, each key named as the player's keyboard prints it, and a rebound race
// played through the game binary as a player's scripted runs would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Scripts/Bike.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/ControlsPage.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/KeyBindings.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Selectable.h"
#include "tests/BinaryRun.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

TEST(KeyBindingsFile, ReadsBackWhatItWritesAndRefusesAnythingThatDoesNotHoldTogether) {
  KeyBindings mine = KeyBindings::Defaults();
  ASSERT_EQ(mine.Bind(RaceAction::Throttle, 0, Key::I), KeyBindings::BindResult::kBound);
  ASSERT_EQ(mine.Bind(RaceAction::Wheelie, 1, Key::LeftShift), KeyBindings::BindResult::kBound);
  ASSERT_EQ(mine.Bind(RaceAction::Restart, KeyBindings::kPadSlot, Key::PadY),
            KeyBindings::BindResult::kBound);
  ASSERT_EQ(mine.Bind(RaceAction::Brake, 1, Key::None), KeyBindings::BindResult::kBound);
  std::string why;
  EXPECT_EQ(KeyBindings::Parse(mine.ToText(), &why), mine) << why;
  // What a file leaves out keeps its default.
  const auto partial = KeyBindings::Parse(R"({"keyboard": {"throttle": ["I"]}})", &why);
  ASSERT_TRUE(partial) << why;
  EXPECT_EQ(partial->At(RaceAction::Throttle, 0), Key::I);
  EXPECT_EQ(partial->At(RaceAction::Throttle, 1), Key::None);
  EXPECT_EQ(partial->At(RaceAction::Brake, 0), Key::S);

  const struct {
    const char* text;
    const char* reason;
  } bad[] = {
      {"", "not a JSON object"},
      {R"({"keyboard": []})", "\"keyboard\" is not an object"},
      {R"({"keyboard": {"jump": ["J"]}})", "keyboard \"jump\" is no race action"},
      {R"({"keyboard": {"throttle": "W"}})",
       "keyboard \"throttle\" is not a list of at most two key names"},
      {R"({"keyboard": {"throttle": ["W", "Up", "I"]}})",
       "keyboard \"throttle\" is not a list of at most two key names"},
      {R"({"keyboard": {"throttle": ["Shift"]}})", "keyboard \"throttle\": \"Shift\" is no key"},
      {R"({"keyboard": {"throttle": [7]}})", "keyboard \"throttle\" is not a key name"},
      {R"({"keyboard": {"pause": ["Escape"]}})",
       "keyboard \"pause\": Escape is kept for the menus"},
      {R"({"keyboard": {"throttle": ["PadA"]}})", "keyboard \"throttle\": PadA is no key"},
      {R"({"gamepad": {"brake": "S"}})", "gamepad \"brake\": S is no gamepad button"},
      {R"({"keyboard": {"brake": ["W"]}})", "W is bound to both throttle and brake"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    why.clear();
    EXPECT_FALSE(KeyBindings::Parse(c.text, &why));
    EXPECT_EQ(why, c.reason);
  }
}

TEST(KeyBindingsFile, BindingRefusesTakenReservedAndOtherDevicesKeys) {
  KeyBindings b = KeyBindings::Defaults();
  using R = KeyBindings::BindResult;
  const struct {
    RaceAction action;
    int slot;
    Key key;
    R result;
  } cases[] = {
      {RaceAction::Brake, 0, Key::W, R::kTaken},  // the throttle's
      {RaceAction::Throttle, 0, Key::W, R::kUnchanged},
      {RaceAction::Throttle, 1, Key::W, R::kTaken},  // its own other slot
      {RaceAction::Pause, 0, Key::Escape, R::kReserved},
      {RaceAction::Pause, 1, Key::Return, R::kReserved},
      {RaceAction::Pause, KeyBindings::kPadSlot, Key::PadBack, R::kReserved},
      {RaceAction::Brake, 0, Key::PadY, R::kWrongDevice},
      {RaceAction::Brake, KeyBindings::kPadSlot, Key::K, R::kWrongDevice},
      {RaceAction::Brake, 0, Key::K, R::kBound},
      {RaceAction::Throttle, 1, Key::S, R::kBound},  // free now that the brake is on K
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(KeyBindings::ActionName(c.action)) + " slot " +
                 std::to_string(c.slot) + " " + std::string(KeyName(c.key)));
    EXPECT_EQ(b.Bind(c.action, c.slot, c.key), c.result);
  }
  EXPECT_EQ(b.At(RaceAction::Brake, 0), Key::K);
  EXPECT_EQ(b.At(RaceAction::Throttle, 1), Key::S);
  ASSERT_TRUE(b.HolderOf(Key::S));
  EXPECT_EQ(b.HolderOf(Key::S)->action, RaceAction::Throttle);
}

class RebindTest : public EngineTest {
 protected:
  RebindTest() : EngineTest(MOTOVIA_SCENES_DIR) { LaunchOptions::language = 0; }

  void OpenControlsInTheGarage() {
    Open("bikes", 30);
    engine->FindObject("PopupManager")->GetComponent<PopupManager>()->CreatePopupConfig();
    Seconds(0.7);
    Tap("popupConfig/content/btControls");
    Frames(2);
    ASSERT_TRUE(At("popupControls/content/btKeyThrottle1")) << "the controls page is open";
  }
  std::string Shown(const std::string& path) {
    GameObject* object = At(path);
    const Label* label = object ? object->GetComponent<Label>() : nullptr;
    return label ? label->text : "<no label at " + path + ">";
  }
  std::string Note() { return Shown("popupControls/content/txtNote"); }
  std::string SlotText(RaceAction action, int slot) {
    return Shown("popupControls/content/" + ControlsPage::SlotButtonName(action, slot) + "/txt");
  }
  bool Accelerating() { return engine->FindObject("bike")->GetComponent<Bike>()->accelerating; }
  void Hold(Key key, bool down) {
    engine->service<InputState>().SetKey(key, down);
    Frames(2);
  }

  ScratchDataDir data;
};

TEST_F(RebindTest, AKeyPutOnThrottleRidesTheRaceAndATakenKeyIsRefusedWithANote) {
  OpenControlsInTheGarage();
  EXPECT_EQ(SlotText(RaceAction::Throttle, 0), "W");
  EXPECT_EQ(SlotText(RaceAction::Throttle, 1), "UP");
  EXPECT_EQ(SlotText(RaceAction::Throttle, 2), "A");
  EXPECT_EQ(SlotText(RaceAction::Wheelie, 1), "-");

  Tap("popupControls/content/btKeyThrottle1");
  EXPECT_TRUE(ControlsPage::Listening());
  EXPECT_EQ(SlotText(RaceAction::Throttle, 0), "...");
  EXPECT_EQ(Note(), "PRESS A KEY FOR THROTTLE. ESC CANCELS, BACKSPACE LEAVES IT EMPTY.");
  PressKey(Key::PadA);  // a button is no key: the wait goes on
  EXPECT_TRUE(ControlsPage::Listening());
  PressKey(Key::I);
  EXPECT_FALSE(ControlsPage::Listening());
  EXPECT_EQ(SlotText(RaceAction::Throttle, 0), "I");
  EXPECT_EQ(Note(), "");
  // Kept at once, where the settings live.
  const auto kept = ReadWholeFile(data.path / "controls.json");
  ASSERT_TRUE(kept);
  std::string why;
  const auto read = KeyBindings::Parse(*kept, &why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->At(RaceAction::Throttle, 0), Key::I);

  // The brake cannot have the throttle's key, nor the menus' own; Escape stops waiting.
  Tap("popupControls/content/btKeyBrake1");
  PressKey(Key::I);
  EXPECT_EQ(Note(), "I IS ALREADY BOUND TO THROTTLE. PRESS ANOTHER KEY.");
  EXPECT_TRUE(ControlsPage::Listening()) << "the player presses another key";
  PressKey(Key::Return);
  EXPECT_EQ(Note(), "RETURN IS KEPT FOR THE MENUS. PRESS ANOTHER KEY.");
  PressKey(Key::Escape);
  EXPECT_FALSE(ControlsPage::Listening());
  EXPECT_TRUE(At("popupControls")) << "Escape stopped the wait, not the page";
  EXPECT_EQ(SlotText(RaceAction::Brake, 0), "S");
  // Backspace empties a slot: the throttle's arrow goes.
  Tap("popupControls/content/btKeyThrottle2");
  PressKey(Key::Backspace);
  EXPECT_EQ(SlotText(RaceAction::Throttle, 1), "-");

  // OK goes back to the settings.
  Tap("popupControls/content/btClose");
  Frames(2);
  EXPECT_TRUE(At("popupConfig/content/btControls"));

  // The race rides on I; W and Up do nothing now.
  LaunchOptions::level = 1;
  ASSERT_TRUE(engine->LoadSceneNow("race"));
  Frames(1);
  engine->FindObject("Game")->GetComponent<ButtonsManager>()->SetFirstControls(1);
  Seconds(3.5);
  ASSERT_TRUE(Game::raceStart);
  for (Key old : {Key::W, Key::Up}) {
    Hold(old, true);
    EXPECT_FALSE(Accelerating()) << KeyName(old);
    Hold(old, false);
  }
  Hold(Key::I, true);
  EXPECT_TRUE(Accelerating());
  Hold(Key::I, false);
  EXPECT_FALSE(Accelerating());
  // The pause tells the keys as they are now.
  PressKey(Key::P);
  EXPECT_EQ(Shown("popupPause/content/txtKeys"),
            "I THROTTLE  \u00B7  S BRAKE  \u00B7  A STEER LEFT  \u00B7  D STEER RIGHT\n"
            "SPACE WHEELIE  \u00B7  P PAUSE  \u00B7  R RESTART");
}

TEST_F(RebindTest, ResetBringsTheDefaultKeysBackAndKeepsThem) {
  OpenControlsInTheGarage();
  Tap("popupControls/content/btPadBrake");
  PressKey(Key::K);  // no button: ignored
  PressKey(Key::PadY);
  EXPECT_EQ(SlotText(RaceAction::Brake, KeyBindings::kPadSlot), "Y");
  Tap("popupControls/content/btReset");
  EXPECT_EQ(SlotText(RaceAction::Brake, KeyBindings::kPadSlot), "B");
  EXPECT_EQ(Note(), "THE DEFAULT CONTROLS ARE BACK.");
  EXPECT_EQ(KeyBindings::Current(), KeyBindings::Defaults());
  std::string why;
  EXPECT_EQ(KeyBindings::Parse(*ReadWholeFile(data.path / "controls.json"), &why),
            KeyBindings::Defaults());
}

// A page that goes away while it waits (a scene change, the popup closed from outside) must
// not keep the race's and menus' keys waiting for it.
TEST_F(RebindTest, APageTakenAwayWhileWaitingGivesTheKeysBack) {
  OpenControlsInTheGarage();
  Tap("popupControls/content/btKeyThrottle1");
  ASSERT_TRUE(ControlsPage::Listening());
  GameObject* page = At("popupControls");
  page->SetActive(false);
  EXPECT_FALSE(ControlsPage::Listening()) << "switched off";
  page->SetActive(true);
  Frames(1);
  Tap("popupControls/content/btKeyBrake1");
  ASSERT_TRUE(ControlsPage::Listening());
  engine->Destroy(*page);
  Frames(1);
  EXPECT_FALSE(ControlsPage::Listening()) << "destroyed";
}

// The page is reached and used without a mouse: Tab and the arrows move the ring, Return
// starts the wait, and the keys that move the ring are the player's to bind meanwhile.
TEST_F(RebindTest, TheKeysFocusRingReachesEverySlotAndReturnStartsTheWait) {
  OpenControlsInTheGarage();
  UiSystem& ui = engine->service<UiSystem>();
  PressKey(Key::Tab);
  int slots = 0;
  std::string first;
  for (int step = 0; step < 40; ++step) {
    const Selectable* focused = ui.keyFocus();
    ASSERT_TRUE(focused);
    const std::string name = focused->gameObject().name();
    if (name == first) break;
    if (first.empty()) first = name;
    slots += name.starts_with("btKey") || name.starts_with("btPad");
    PressKey(Key::Tab);
  }
  EXPECT_EQ(slots, kRaceActions * KeyBindings::kSlots);
  // To the wheelie's second key, then Return and Down: Down is the wheelie's now.
  for (int step = 0; step < 40 && ui.keyFocus()->gameObject().name() != "btKeyWheelie2"; ++step)
    PressKey(Key::Tab);
  ASSERT_EQ(ui.keyFocus()->gameObject().name(), "btKeyWheelie2");
  PressKey(Key::Return);
  EXPECT_TRUE(ControlsPage::Listening());
  PressKey(Key::Down);
  EXPECT_EQ(Note(), "DOWN IS ALREADY BOUND TO BRAKE. PRESS ANOTHER KEY.");
  EXPECT_EQ(ui.keyFocus()->gameObject().name(), "btKeyWheelie2") << "the ring stayed";
  PressKey(Key::LeftShift);
  EXPECT_EQ(SlotText(RaceAction::Wheelie, 1), "LEFT SHIFT");
  PressKey(Key::Escape);  // not waiting: Escape goes back to the settings
  EXPECT_FALSE(At("popupControls"));
  EXPECT_TRUE(At("popupConfig/content/btControls"));
}

// Keys are matched by place and named by the player's layout: on a French keyboard the
// throttle's place prints Z, and the page says so, while a US keyboard's words read in the
// shown language.
TEST_F(RebindTest, EachKeyIsNamedAsThePlayersKeyboardPrintsIt) {
  engine->service<InputState>().SetKeyLabeler([](Key key) -> std::string {
    if (key == Key::W) return "Z";
    if (key == Key::A) return "Q";
    return "";
  });
  LaunchOptions::language = 1;
  OpenControlsInTheGarage();
  EXPECT_EQ(SlotText(RaceAction::Throttle, 0), "Z");
  EXPECT_EQ(SlotText(RaceAction::Left, 0), "Q");
  EXPECT_EQ(SlotText(RaceAction::Brake, 0), "S");
  EXPECT_EQ(SlotText(RaceAction::Wheelie, 0), "ESPAÇO");
  EXPECT_EQ(SlotText(RaceAction::Left, KeyBindings::kPadSlot), "DIRECIONAL ESQ.");
  EXPECT_EQ(Shown("popupControls/content/txtGearUp"), "SUBIR MARCHA");
}

// A damaged file costs one line and the default keys.
TEST_F(RebindTest, ADamagedControlsFileGivesTheDefaultKeysAndOneLine) {
  std::ofstream(data.path / "controls.json") << R"({"keyboard": {"brake": ["W"]}})";
  EXPECT_EQ(KeyBindings::Current(), KeyBindings::Defaults());
  int lines = 0;
  for (const std::string& line : engine->logLines())
    lines += line.find("controls.json is ignored (W is bound to both throttle and brake)") !=
             std::string::npos;
  EXPECT_EQ(lines, 1);
  KeyBindings::Current();
  EXPECT_TRUE(LogHas("the default keys ride"));
}

// Through the game binary, as a player's scripted runs: one run rebinds the throttle to I
// and the brake's key to K on the controls page with taps and key presses, the next races
// on I in the same folders.
TEST(RebindRun, AScriptedRaceRidesOnTheKeysAnEarlierRunBound) {
  const fs::path dir = fs::temp_directory_path() / ("motovia_rebind_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  testrun::WriteText(dir / "bind.txt",
                     "0.5 tap btConfig\n1.2 tap btControls\n1.5 tap btKeyThrottle1\n"
                     "1.7 key-down I\n1.8 key-up I\n2.0 tap btKeyBrake1\n2.2 key-down K\n"
                     "2.3 key-up K\n2.6 tap btClose\n3.0 tap btOk\n3.5 quit\n");
  testrun::Run run =
      testrun::RunGame(dir, "--scene bikes --script '" + (dir / "bind.txt").string() + "'" + data);
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_TRUE(fs::exists(dir / "data" / "controls.json"));

  // The race: W (the old throttle) first, then I.
  testrun::WriteText(dir / "race.txt",
                     "0.7 tap btButtons\n4.0 key-down W\n6.0 key-up W\n6.0 key-down I\n"
                     "9.0 quit\n");
  run = testrun::RunGame(
      dir, "--scene race --level 1 --script '" + (dir / "race.txt").string() + "'" + data, 1);
  ASSERT_EQ(run.exitCode, 0);
  auto speedAt = [&](size_t second) {
    const Json* bike =
        second <= run.trace.size()
            ? testrun::ComponentOf(testrun::ObjectAt(run.trace[second - 1], "bike"), "Bike")
            : nullptr;
    return bike ? (*bike)["speed"].get<float>() : -1.0f;
  };
  EXPECT_EQ(speedAt(6), 0) << "W rides no more";
  EXPECT_GT(speedAt(9), 10) << "I is the throttle";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace motovia
