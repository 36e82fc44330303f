// Every screen and popup a player meets, headless in each language, read label by label: on
// a Portuguese screen no word of the English texts is left (and the other way round), and no
// label shows a dictionary key or a placeholder that was never filled in.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Scripts/BikesManager.h"
#include "Scripts/ControlsPage.h"
#include "Scripts/DataManager.h"
#include "Scripts/KeyBindings.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SaveNotice.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Translate.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Label.h"
#include "tests/EngineFixture.h"
#include "tests/FakePlatformActions.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// Words in their own right in both languages, or no language's: the game's and the video
// site's names, "OK", the points' "pts" and the pause button's "II".
const std::set<std::string> kAnyLanguage = {"MOTOVIA", "YOUTUBE", "OK", "PTS", "II"};
// Labels that show names, not words: a bike's name, and the English button, which names its
// language in that language.
// A popup's content shows half a second after its frame; this is past it.
constexpr double kContent = 0.7;

const std::set<std::string> kNameLabels = {"txtBikeName", "txtLangEn", "txtLangPt"};

// The words of a text: runs of letters (accented ones included), in capitals, two or more long.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    if (word.size() >= 2) words.push_back(word);
    word.clear();
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte))
      word += static_cast<char>(std::toupper(byte));
    else if (byte >= 0x80)
      word += c;
    else
      flush();
  }
  flush();
  return words;
}

void AddWords(std::set<std::string>& into, const std::string& text) {
  for (std::string& word : WordsOf(text)) into.insert(std::move(word));
}

std::set<std::string> WordsOfLanguage(const char* file) {
  std::set<std::string> words;
  const Json texts = Json::parse(*ReadWholeFile(fs::path(MOTOVIA_SCENES_DIR) / "lang" / file));
  for (const auto& [key, text] : texts.items()) AddWords(words, text.get<std::string>());
  return words;
}

// Every label's own words in the scenes and templates: what a label shows when nothing
// translates it, which the templates write in English.
void AddLabelWords(const Json& node, std::set<std::string>& into) {
  if (node.is_object()) {
    if (node.value("type", "") == "Label" && node.contains("text") && node["text"].is_string())
      AddWords(into, node["text"].get<std::string>());
    for (const auto& [key, value] : node.items()) AddLabelWords(value, into);
  } else if (node.is_array()) {
    for (const Json& value : node) AddLabelWords(value, into);
  }
}

// The words that mark a label as left in the other language: that language's words (and, for
// English, the templates' own), less those the shown language uses too.
std::set<std::string> ForeignWords(int lang) {
  std::set<std::string> foreign = WordsOfLanguage(lang == 1 ? "en.json" : "pt.json");
  if (lang == 1) {
    const fs::path scenes = MOTOVIA_SCENES_DIR;
    for (const fs::path& folder : {scenes, scenes / "templates"})
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The interface demo and the rendering test are tools, not the game's screens.
        if (entry.path().extension() != ".json" || name == "demo.json" || name == "test.json")
          continue;
        AddLabelWords(Json::parse(*ReadWholeFile(entry.path())), foreign);
      }
  }
  // The shown language's words, also as a label in capitals shows them.
  for (const std::string& word : WordsOfLanguage(lang == 1 ? "pt.json" : "en.json")) {
    foreign.erase(word);
    foreign.erase(Translate::UpperCase(word));
  }
  for (const std::string& word : kAnyLanguage) foreign.erase(word);
  return foreign;
}

class LanguageWalkTest : public EngineTest, public testing::WithParamInterface<int> {
 protected:
  LanguageWalkTest() : EngineTest(MOTOVIA_SCENES_DIR), foreign(ForeignWords(GetParam())) {
    LaunchOptions::language = GetParam();
    SetAdProvider(std::make_unique<HouseAdProvider>());
    afterFrame = [](float dt) { Ads().Advance(dt); };
  }
  ~LanguageWalkTest() override {
    engine.reset();  // the cards go while their provider still lives
    SetAdProvider(nullptr);
  }

  // Reads every label shown now; `where` names the screen in a failure.
  void Look(const std::string& where) {
    int read = 0;
    for (GameObject* root : engine->roots()) Visit(root->transform(), where, read);
    EXPECT_GT(read, 0) << where << ": no label shown";
    looked.push_back(where);
  }
  void Visit(Transform& at, const std::string& where, int& read) {
    GameObject& object = at.gameObject();
    if (object.destroying() || !object.activeSelf()) return;
    const Label* label = object.GetComponent<Label>();
    if (label && label->enabled && !label->text.empty() && !kNameLabels.count(object.name())) {
      ++read;
      const std::string& text = label->text;
      const std::string path = PathOf(at);
      EXPECT_EQ(text.find('{'), std::string::npos)
          << where << ": " << path << " shows a placeholder: \"" << text << "\"";
      EXPECT_FALSE(Translate::dic.contains(text))
          << where << ": " << path << " shows a key: \"" << text << "\"";
      for (const std::string& word : WordsOf(text))
        EXPECT_FALSE(foreign.count(word)) << where << ": " << path << " shows \"" << text
                                          << "\" (the other language's \"" << word << "\")";
    }
    for (Transform* child : at.children()) Visit(*child, where, read);
  }
  static std::string PathOf(Transform& at) {
    std::string path = at.gameObject().name();
    for (Transform* up = at.parent(); up; up = up->parent())
      path = up->gameObject().name() + "/" + path;
    return path;
  }

  PopupManager& Popups() {
    GameObject* holder = engine->FindObject("PopupManager");
    PopupManager* popups = holder ? holder->GetComponent<PopupManager>() : nullptr;
    if (!popups) throw std::runtime_error("no PopupManager in " + engine->activeSceneName());
    return *popups;
  }
  // Opens a popup, waits for its content, reads the screen, and closes it again.
  void LookAtPopup(const std::string& where, const std::string& shown,
                   const std::function<void(PopupManager&)>& open) {
    open(Popups());
    Seconds(kContent);
    EXPECT_TRUE(At(shown)) << where << ": " << shown << " is not shown";
    Look(where);
    Popups().ClosePopup();
    Frames(1);
  }
  void GoTo(const std::string& scene) {
    SceneControl::GoToScene(scene);
    for (int i = 0; i < 10 && engine->activeSceneName() != scene; ++i) Frames(1);
    ASSERT_EQ(engine->activeSceneName(), scene);
    Seconds(1);  // the banner loads, the pages slide
  }
  // An advertisement card of the house provider, shown for `seconds`, read, and closed.
  void LookAtCard(const std::string& where, AdKind kind, double seconds) {
    const AdHandle card = Ads().Create(kind, "walk", {});
    Ads().Load(card);
    Seconds(HouseAdProvider::kLoadSeconds + 0.1);
    Ads().Show(card);
    Seconds(seconds);
    EXPECT_TRUE(engine->FindObject("imgAdPicture")) << where << ": no card";
    Look(where);
    Ads().Destroy(card);
    Frames(1);
  }

  const std::set<std::string> foreign;
  std::vector<std::string> looked;
  ScratchDataDir data;
  // A device with every action of its own, so the settings show all their buttons.
  FakePlatformActions device{true, true};
};

TEST_P(LanguageWalkTest, EveryScreenAndPopupSpeaksTheChosenLanguage) {
  const bool portuguese = GetParam() == 1;
  ASSERT_TRUE(engine->LoadSceneNow("intro"));
  Seconds(1);
  Look("intro");

  GoTo("bikes");
  Look("garage");
  EXPECT_EQ(At("btGift") != nullptr, portuguese) << "the gift button is Portuguese only";
  LookAtPopup("upgrade", "popupUpgrade/btUpgrade",
              [](PopupManager& p) { p.CreatePopupUpgrade(4, "Brakes"); });
  PopupManager::ClosePopupUpgrade();
  LookAtPopup("statistics", "scrollPopup/btAchiev",
              [](PopupManager& p) { p.CreateScrollPopup("stats"); });
  DataManager::UpdateAchievement("SPEED", 150);
  Seconds(0.5);
  EXPECT_TRUE(At("achievPopup/UI/txtUnlocked"));
  Look("achievement notice");
  LookAtPopup("achievements", "scrollPopup/btStats",
              [](PopupManager& p) { p.CreateScrollPopup("Achievements"); });
  LookAtPopup("credits", "popupCredits/txt", [](PopupManager& p) { p.CreatePopupCredits(); });
  for (const char* link : {"youtube", "website", "googleplay", "facebook"})
    LookAtPopup(std::string("link ") + link, "popupLink/btLink",
                [link](PopupManager& p) { p.CreatePopupLink(link); });
  LookAtPopup("settings", "popupConfig/content/btQuality",
              [](PopupManager& p) { p.CreatePopupConfig(); });
  LookAtPopup("controls", "popupControls/content/btPadThrottle",
              [](PopupManager& p) { p.CreatePopupControls(); });
  // The page's notes: waiting for a key, a key refused, the defaults back.
  Popups().CreatePopupControls();
  Seconds(kContent);
  ControlsPage* page = engine->FindObject("popupControls")->GetComponent<ControlsPage>();
  page->Listen(0);
  Frames(1);
  Look("controls, waiting for a key");
  engine->service<InputState>().SetKey(Key::S, true);
  Frames(1);
  engine->service<InputState>().SetKey(Key::S, false);
  Frames(1);
  Look("controls, a key refused");
  page->Listen(KeyBindings::kPadSlot);
  Frames(1);
  Look("controls, waiting for a button");
  page->ResetControls();
  Look("controls, the defaults back");
  Popups().ClosePopup();
  Frames(1);
  LookAtPopup("daily reward", "popupDailyReward/txt",
              [](PopupManager& p) { p.CreatePopupDailyReward(); });
  LookAtPopup("notice", "popupNotice/txt", [](PopupManager& p) { p.CreatePopupNotice(); });
  LookAtPopup("changed balance", "popupNotice/txt", [](PopupManager& p) { p.CreatePopupHacked(); });
  // The code popup: the gift's in Portuguese, the five taps' in either.
  Popups().CreatePopupSecret(portuguese ? "gift" : "secret");
  Seconds(1.2);
  EXPECT_TRUE(At("popupSecret/btOk"));
  Look("code");
  Popups().ClosePopupSecret();
  Frames(1);
  SaveNotice::Show(WriteFailure::kNoRoom);
  Frames(1);
  EXPECT_TRUE(At("popupNotice/btContinue"));
  Look("save notice");
  if (GameObject* notice = engine->FindObject("popupNotice")) engine->Destroy(*notice);
  LookAtCard("interstitial card", AdKind::Interstitial, HouseAdProvider::kCloseButtonSeconds + 0.2);
  LookAtCard("rewarded card, counting", AdKind::Rewarded, 1);
  LookAtCard("rewarded card, earned", AdKind::Rewarded, HouseAdProvider::kRewardSeconds + 0.2);

  SceneControl::GoToScene("levels");
  EXPECT_TRUE(At("Canvas/loading")) << "the loading overlay";
  Look("loading overlay");
  // The next scene is drawn in the frame it is built, before its labels start.
  Frames(1);
  ASSERT_EQ(engine->activeSceneName(), "levels");
  Look("levels, its first frame");
  Seconds(1);
  Look("levels");
  if (GameObject* levels = engine->FindObject("LevelManager"))
    levels->GetComponent<LevelManager>()->ChangeGameMode(3);
  Seconds(1);
  Look("levels, a locked mode");

  // A new player's first race: the steering question, then the race under way.
  LevelManager::gameMode = 2;
  LevelManager::level = 1;
  GoTo("race");
  EXPECT_TRUE(At("popupConfigControls/content/btButtons"));
  Look("first-ride choice");
  Tap("btButtons");
  Seconds(3.2);
  EXPECT_TRUE(At("btsRight/btAccelerate/txt")) << "the touch buttons";
  Look("race");
  Popups().CreatePopupPause();
  Seconds(kContent);
  EXPECT_TRUE(At("popupPause/content/btGarage"));
  Look("pause");
  LookAtPopup("settings in the race", "popupConfig/content/btCalibrate",
              [](PopupManager& p) { p.CreatePopupConfig(); });
  LookAtPopup("controls in the race", "popupControls/content/btKeyPause1",
              [](PopupManager& p) { p.CreatePopupControls(); });
  LookAtPopup("button layout", "popupConfigBts/content/btReset",
              [](PopupManager& p) { p.CreatePopupConfigBts(); });
  LookAtPopup("result, won", "popup/content/btNext",
              [](PopupManager& p) { p.CreatePopup("LevelFinished"); });
  LookAtPopup("result, lost", "popup/content/btRestart",
              [](PopupManager& p) { p.CreatePopup("Lose"); });
  for (const char* why : {"Fell", "TimesUp"}) {
    Popups().CreatePopupSmall(why);
    Seconds(kContent);
    EXPECT_TRUE(At("popupSmall/content/btContinue")) << why;
    Look(std::string("continue, ") + why);
    Popups().ClosePopupSmall();
    Frames(1);
  }
  Popups().CreateTxtClose(0, 40);
  Popups().CreateTxtItem("itemTime", 5);
  Frames(2);
  Look("close pass and item");
  EXPECT_EQ(looked.back(), "close pass and item") << "the walk ran to its end";
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& run) {
                           return std::string(run.param == 1 ? "Portuguese" : "English");
                         });

}  // namespace
}  // namespace motovia
