// The translation dictionary: both languages in full, the composite texts, the
// placeholders, a missing key, and labels that translate themselves when they start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Scripts/ButtonsManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/core/FieldCodec.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Label.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// The dictionary and the values behind its placeholders are static members of Translate, Game and
// LevelManager, so they don't belong to one test. Each test therefore fills the dictionary through
// Fill before it looks anything up, and reads the language from the Settings component made here.
class TranslateTest : public EngineTest {
 protected:
  TranslateTest() {
    GameObject& holder = engine->CreateObject("Settings");
    settings = holder.AddComponent<Settings>();
  }
  // Language 0 is English and 1 is Portuguese. The language must be set first, as SetDic reads it,
  // and the reset must come before SetDic, which leaves a dictionary that is already filled as it
  // is.
  void Fill(int lang) {
    settings->lang = lang;
    Translate::ResetDic();
    Translate::SetDic();
  }
  static std::string Text(const std::string& key) { return Translate::GetTranslation(key); }
  // Counts line breaks, not lines: a text whose last line has no break gives one less than the
  // lines it shows.
  static long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

  // The component belongs to its engine object. A test that calls FreshRun has to make a new
  // Settings and point this at it before the next Fill.
  Settings* settings = nullptr;
};

TEST_F(TranslateTest, EachLanguageHoldsEveryKeyWithItsOwnTexts) {
  Fill(0);
  // A copy, as auto drops the reference; the second Fill would otherwise change what english
  // holds.
  const auto english = Translate::dic;
  Fill(1);
  const auto portuguese = Translate::dic;
  // The game's 137 texts and the five built from them, then words of our own (the touch
  // buttons, the settings' extra controls, the notices, the house advertisements).
  std::istringstream gameKeys(
      "notice finish levelX start levelFinished level goRace close back balance fell lose "
      "timesUp unlockFor continueForCristal continueForCristals continue items total "
      "distanceTraveled wheeling topspeed closeOvertakes stats falls raceFinishes "
      "bikesUnlocked moneyEarned moneySpent timeRacing paused resume creditsAndMore "
      "moreFreeGames open soundFx music accelerometer buttons manualTransmission setButtons "
      "finish2 chooseControls txtRewarded internetRequired loadingVideo internetNotFound "
      "dailyReward dailyRewardDescr achievements achievementUnlocked timeBeginner "
      "timeBeginnerDescr timeRising timeRisingDescr timeGreat timeGreatDescr "
      "timeProfessional timeProfessionalDescr timeExpert timeExpertDescr wheelieStarter "
      "wheelieStarterDescr wheelieRising wheelieRisingDescr wheelieGreat wheelieGreatDescr "
      "wheelieProfessional wheelieProfessionalDescr wheelieExpert wheelieExpertDescr "
      "moneyMaker moneyMakerDescr moneyGreatMaker moneyGreatMakerDescr "
      "moneyProfessionalMaker moneyProfessionalMakerDescr moneyBossMaker moneyBossMakerDescr "
      "levelBreaker levelBreakerDescr levelDestroyer levelDestroyerDescr levelSmasher "
      "levelSmasherDescr levelCrusher levelCrusherDescr bikeCollector bikeCollectorDescr "
      "bikeGreatCollector bikeGreatCollectorDescr bikeSuperCollector bikeSuperCollectorDescr "
      "speedHigh speedHighDescr speedVeryHigh speedVeryHighDescr speedSuperHigh "
      "speedSuperHighDescr speedHyperHigh speedHyperHighDescr closeAlmostAccident "
      "closeAlmostAccidentDescr closeDangerousRiding closeDangerousRidingDescr "
      "closeLivingDangerously closeLivingDangerouslyDescr mode1 mode2 mode3 txtMode1 "
      "txtMode2 txtMode3 txtMode2Locked txtMode3Locked completed year cylinder topSpeed "
      "acceleration brakes handling upgradeSpeed upgradeAcceleration upgradeBrakes "
      "upgradeHandling buyFor cancel graphicsProgrammingMusic velmaro thanks txtThanks "
      "txtTavrin txtYoutube txtGoogleplay txtFacebook txtWebsite txtStats txtFinishStats "
      "txtFinishStatsNoItem txtCredits txtDailyReward ");
  int count = 0;
  // Each piece of the list above ends in a space because adjacent literals are joined as they
  // stand. Without it "lose" and "timesUp" would be read as one word, "losetimesUp".
  for (std::string key; gameKeys >> key; ++count) {
    EXPECT_TRUE(english.contains(key)) << key;
    EXPECT_TRUE(portuguese.contains(key)) << key;
  }
  // Checks the list itself: 137 + 5 words. A word lost or merged while editing the list fails here
  // and not silently.
  EXPECT_EQ(count, 142);
  EXPECT_GT(english.size(), 142u);
  // Equal sizes alone don't prove equal keys, so the loops below compare the keys in both
  // directions and name the one that lacks its counterpart.
  EXPECT_EQ(english.size(), portuguese.size());
  for (const auto& [key, text] : english) {
    EXPECT_TRUE(portuguese.contains(key)) << key << " has no Portuguese text";
    EXPECT_FALSE(text.empty()) << key;
  }
  for (const auto& [key, text] : portuguese) {
    EXPECT_TRUE(english.contains(key)) << key << " has no English text";
    EXPECT_FALSE(text.empty()) << key;
  }
  // Keys that differ only in case or number are different entries.
  const struct {
    const char* key;
    const char* english;
    const char* portuguese;
  } rows[] = {
      {"topspeed", "Top Speed", "Velocidade Máxima"},
      {"topSpeed", "TOP SPEED", "VELOCIDADE MÁXIMA"},
      {"finish", "FINISH", "CHEGADA"},
      {"finish2", "FINISH", "FINALIZAR"},
      {"unlockFor", "UNLOCK\nFOR", "DESBLOQUEAR\nPOR"},
      {"timesUp", "TIME'S UP", "TEMPO ESGOTADO"},
      {"internetNotFound", "INTERNET NOT FOUND", "INTERNET NÃO ENCONTRADA"},
      {"wheelieExpertDescr", "Done 10000 wheelie points", "Fez 10000 pontos empinando."},
      {"txtMode3Locked", "Finish 10 levels of TIME MDE to unclock this game mode.",
       "Finalize 10 fases do MODO TEMPO para desbloquear esse modo de jogo."},
      {"txtTavrin", "\"There is no way to peace. Peace is the way.\" Tavrin",
       "\"Não há caminho para a paz. A paz é o caminho.\" Tavrin"},
      {"buyFor", "BUY FOR $ ", "COMPRAR POR $ "},
  };
  // A sample of exact texts. Near twins such as "topspeed" and "topSpeed" sit side by side, so a
  // lookup that ignored case would return one text for both and fail one of the rows.
  for (const auto& row : rows) {
    EXPECT_EQ(english.at(row.key), row.english) << row.key;
    EXPECT_EQ(portuguese.at(row.key), row.portuguese) << row.key;
  }
  // Only the two ends of this text are pinned, one for each language; what stands between them is
  // free to change.
  EXPECT_TRUE(english.at("txtWebsite").starts_with("Visit "));
  EXPECT_TRUE(portuguese.at("txtWebsite").ends_with(" e jogue centenas de jogos grátis."));
}

TEST_F(TranslateTest, CompositeTextsAreBuiltLineByLine) {
  Fill(0);
  EXPECT_EQ(Text("txtFinishStatsNoItem"),
            "Distance Traveled\nLevel\nClose Overtakes\nWheeling\nTop Speed\nTOTAL\n");
  // The same six lines as the text above, each ended by a break, plus "Items" before the total: 6
  // + 1 = 7.
  EXPECT_EQ(Lines(Text("txtFinishStats")), 7);
  EXPECT_TRUE(Text("txtFinishStats").ends_with("Top Speed\nItems\nTOTAL\n"));
  EXPECT_EQ(Lines(Text("txtStats")), 10);
  EXPECT_EQ(Text("txtCredits"),
            "GRAPHICS, PROGRAMMING & MUSIC\nVelmaro\n\nTHANKS\nYou: for playing this game.\n"
            "God: for being so great and good.\n\n"
            "\"There is no way to peace. Peace is the way.\" Tavrin");
  // GetLongText gives an empty string for a key that isn't a composite text, even one the
  // dictionary holds. GetTranslation differs: it gives back an unknown key itself.
  EXPECT_EQ(Translate::GetLongText("levelX"), "");
  // The composite texts follow the language as well, being made of pieces in the language that was
  // filled last.
  Fill(1);
  EXPECT_TRUE(Text("txtFinishStatsNoItem").starts_with("Distância Percorrida\nFase\n"));
}

TEST_F(TranslateTest, PlaceholdersAreFilledAtLookup) {
  // These values are set before any lookup, since the placeholders take whatever the statics hold
  // at the moment Text is called.
  LevelManager::level = 12;
  LevelManager::pctCompleted = 12.5f;
  Game::cristalsRequired = 5;
  Game::totalBonus = 41;  // and half as much again, 20.5 rounded to 20
  // The lambda captures nothing, so it stays valid even if it is still stored here after the test
  // has ended. The amount 640.0f must come out as "640", without decimals, whereas 12.5f keeps its
  // fraction.
  Translate::dailyRewardSource = [] { return 640.0f; };
  Fill(0);
  EXPECT_EQ(Text("levelFinished"), "LEVEL 12 FINISHED");
  EXPECT_EQ(Text("continueForCristal"), "Continue for 1 cristal?");
  EXPECT_EQ(Text("continueForCristals"), "Continue for 2 cristals?");
  EXPECT_EQ(Text("txtMode1"), "Just reach the finish line without fall (12.5% completed).");
  // 41 + 20 = 61: the half is cut to a whole number before it is added.
  EXPECT_EQ(Text("txtRewarded"), "WATCH THE AD AND EARN $ 61 BONUS");
  EXPECT_EQ(Text("txtDailyReward"),
            "$$$ DAILY REWARD $$$\nPlay every day and earn free money!\nToday you earn $ 640!");
  // Stored texts keep their placeholders.
  EXPECT_EQ(Translate::dic.at("levelX"), "LEVEL {level}");
  // The game values aren't set again; the refilled dictionary reads the same statics, and only the
  // words around the numbers change.
  Fill(1);
  EXPECT_EQ(Text("levelFinished"), "FASE 12 FINALIZADA");
  EXPECT_EQ(Text("continueForCristals"), "Continuar por 2 cristais?");
}

TEST_F(TranslateTest, FillingTwiceChangesNothingUntilTheLanguageIsReset) {
  Fill(1);
  // Set directly and not through Fill, because Fill would reset the dictionary and hide what is
  // tested: SetDic on a filled dictionary keeps the Portuguese texts although the setting now says
  // English.
  settings->lang = 0;
  Translate::SetDic();
  EXPECT_EQ(Text("start"), "COMEÇOU!");
  Translate::ResetDic();
  // The flag set is what tells SetDic that the work is done; ResetDic clears it, and the next
  // SetDic reads the language anew.
  EXPECT_FALSE(Translate::set);
  Translate::SetDic();
  EXPECT_EQ(Text("start"), "START!");
}

TEST_F(TranslateTest, AMissingKeyGivesItselfAndOneLogLine) {
  Fill(0);
  EXPECT_EQ(Text("noSuchKey"), "noSuchKey");
  const auto& log = engine->logLines();
  // The whole line is compared, key included, and it must appear exactly once for the one lookup
  // above.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Translate: no text for key \"noSuchKey\""), 1);
}

// A folder of language files of the test's own: the game's, then changed by the test.
class LanguageFilesTest : public TranslateTest {
 public:
  // The folder name holds the process id and the test's name, so tests run side by side in several
  // processes don't share files. What an earlier run left under the same name is removed first.
  // The tests change copies, never the game's own files, and the members are public because the
  // case functions further down reach them through a plain LanguageFilesTest reference, which
  // protected access would refuse.
  LanguageFilesTest() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(testing::TempDir()) /
          ("motovia_lang_" + std::to_string(getpid()) + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"en.json", "pt.json"})
      fs::copy_file(fs::path(MOTOVIA_SCENES_DIR) / "lang" / file, dir / file);
    // Translate::folder is static and outlives the test, so its old value is kept for the
    // destructor.
    gameFolder = Translate::folder;
    Translate::folder = dir;
  }
  ~LanguageFilesTest() override {
    // Put back before the folder is deleted; otherwise later tests in the same process would look
    // for their languages in a folder that is gone.
    Translate::folder = gameFolder;
    fs::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when Write returns. Binary mode keeps the bytes as given, and any former content is replaced.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << text;
  }
  // The file without the entry of key.
  void Drop(const std::string& file, const std::string& key) {
    // The file must exist and hold valid JSON here, because the result is used without a check.
    // Use it before spoiling a file, not after.
    Json texts = Json::parse(*ReadWholeFile(dir / file));
    texts.erase(key);
    Write(file, texts.dump(1));
  }
  // Counts lines equal to the whole text, for checks that something is logged exactly once.
  long Logged(const std::string& line) const {
    const auto& log = engine->logLines();
    return std::count(log.begin(), log.end(), line);
  }
  // True if the piece occurs anywhere in a line, for messages that also hold a path or other
  // detail that differs from run to run.
  bool LoggedWith(const std::string& piece) const {
    for (const std::string& line : engine->logLines())
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }

  fs::path dir;
  fs::path gameFolder;
};

TEST_F(LanguageFilesTest, AKeyOneLanguageLacksShowsItsEnglishTextAndIsLoggedOnce) {
  // One key is looked up by itself, the other is needed only as a piece of txtCredits, so both
  // ways to the English text are covered.
  Drop("pt.json", "gas");
  Drop("pt.json", "thanks");
  Fill(1);
  EXPECT_EQ(Text("gas"), "GAS");
  EXPECT_EQ(Text("gas"), "GAS");
  // A key the file still has stays Portuguese: the English text stands in key by key, not for the
  // whole language.
  EXPECT_EQ(Text("brake"), "FREAR");
  EXPECT_EQ(Logged("Translate: no text for key \"gas\" in this language; shown in English"), 1);
  // A text built from others takes the English piece too, and a label shows it.
  EXPECT_NE(Text("txtCredits").find("\n\nTHANKS\nVocê:"), std::string::npos);
  GameObject& object = engine->CreateObject("txt");
  Label* label = object.AddComponent<Label>();
  // Apply sets the label at once, without a Translate component and without a frame being run.
  Translate::Apply(object, "gas");
  EXPECT_EQ(label->text, "GAS");
  // Still one line after three lookups of the same key, two by Text and one by Apply.
  EXPECT_EQ(Logged("Translate: no text for key \"gas\" in this language; shown in English"), 1);
}

TEST_F(LanguageFilesTest, ALanguageFileThatCannotBeUsedLeavesTheGameInEnglish) {
  const struct {
    const char* what;
    // Takes the fixture as a parameter, so the table needs no captures; the loop passes the
    // running test in.
    std::function<void(LanguageFilesTest&)> spoil;
    const char* logged;  // a piece of the line that says why
  } cases[] = {
      {"missing", [](LanguageFilesTest& t) { fs::remove(t.dir / "pt.json"); }, "pt.json"},
      {"cut short", [](LanguageFilesTest& t) { t.Write("pt.json", "{ \"start\": \"COME"); },
       "not valid JSON"},
      {"a list", [](LanguageFilesTest& t) { t.Write("pt.json", "[\"COMEÇOU!\"]"); },
       "not a JSON object"},
      {"too large",
       [](LanguageFilesTest& t) {
         // The JSON is valid and 300 * 1024 = 307200 letters long, so its size is the only reason
         // to refuse it.
         t.Write("pt.json", "{\"start\": \"" + std::string(300 * 1024, 'x') + "\"}");
       },
       "pt.json"},
      {"a folder",
       [](LanguageFilesTest& t) {
         fs::remove(t.dir / "pt.json");
         fs::create_directory(t.dir / "pt.json");
       },
       "pt.json"},
      {"nested deeper than a scene may",
       [](LanguageFilesTest& t) {
         // Valid JSON again, 200 lists within each other. It is also a list and no object, yet the
         // depth is what must be logged, so the depth is checked before the kind of value.
         t.Write("pt.json", std::string(200, '[') + std::string(200, ']'));
       },
       "nests deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one line about the Portuguese texts, so it needs a log without the
    // lines of the cases before it, and with the new run a new Settings.
    FreshRun();
    settings = engine->CreateObject("Settings").AddComponent<Settings>();
    // The case before may have left a spoiled file, a folder or nothing under this name;
    // remove_all copes with all three. It has to be gone because copy_file refuses to overwrite.
    // Then the good file is spoiled afresh.
    fs::remove_all(dir / "pt.json");
    fs::copy_file(fs::path(MOTOVIA_SCENES_DIR) / "lang" / "pt.json", dir / "pt.json");
    c.spoil(*this);
    Fill(1);
    EXPECT_EQ(Text("start"), "START!");
    // Composite texts must come out wholly English too, with no gaps where a Portuguese piece
    // would have been.
    EXPECT_EQ(Text("txtFinishStatsNoItem"),
              "Distance Traveled\nLevel\nClose Overtakes\nWheeling\nTop Speed\nTOTAL\n");
    EXPECT_TRUE(LoggedWith(c.logged));
    EXPECT_EQ(Logged("Translate: the Portuguese texts cannot be read; the English ones are shown"),
              1);
  }
}

TEST_F(LanguageFilesTest, EntriesThatAreNoTextsAreLeftOutAndLabelsNeverGoBlank) {
  // A number and an empty string are both no text. With the English file removed as well, nothing
  // can stand in for them, while the good entry beside them must still be used.
  Write("pt.json", R"({"start": 5, "back": "", "paused": "PAUSADO"})");
  fs::remove(dir / "en.json");
  Fill(1);
  EXPECT_EQ(Text("paused"), "PAUSADO");
  EXPECT_EQ(Text("start"), "start") << "no language has it: the key, not nothing";
  EXPECT_TRUE(LoggedWith("\"start\" is not a text; left out"));
  EXPECT_TRUE(LoggedWith("\"back\" is not a text; left out"));
  EXPECT_EQ(Logged("Translate: the English texts cannot be read; labels keep their own words"), 1);
  // A label whose key no language knows keeps the words it has; one without any shows its key.
  GameObject& worded = engine->CreateObject("worded");
  Label* words = worded.AddComponent<Label>();
  // The label's own word. It can't come from a language file: the Portuguese entry is empty and
  // the English file is gone.
  words->text = "BACK";
  Translate::Apply(worded, "back");
  EXPECT_EQ(words->text, "BACK");
  GameObject& blank = engine->CreateObject("blank");
  Label* none = blank.AddComponent<Label>();
  Translate::Apply(blank, "back");
  EXPECT_EQ(none->text, "back");
}

TEST_F(TranslateTest, LabelsTranslateOnceWhenTheyStart) {
  Fill(1);
  // The label and its key are set, and the object is hidden if asked, before any frame runs, so
  // the component finds them in place when it starts.
  const auto makeLabel = [&](const std::string& key, bool active) {
    GameObject& object = engine->CreateObject("label " + key);
    Label* label = object.AddComponent<Label>();
    label->text = "scene text";
    object.AddComponent<Translate>()->id = key;
    object.SetActive(active);
    return label;
  };
  Label* shown = makeLabel("start", true);
  Label* hidden = makeLabel("back", false);
  Label* keyless = makeLabel("", true);
  // The first frame starts the components of active objects. The hidden label waits, and the one
  // with an empty key keeps its scene text.
  Frames(1);
  EXPECT_EQ(shown->text, "COMEÇOU!");
  EXPECT_EQ(hidden->text, "scene text") << "a hidden label starts when first shown";
  EXPECT_EQ(keyless->text, "scene text");
  // A change of language reaches labels that start later, not those already started.
  GameObject& buttons = engine->CreateObject("SceneControl");
  // ChangeLang does the whole change: it stores the language in Settings and refills the
  // dictionary, since the next lookup is English without a call to Fill.
  buttons.AddComponent<ButtonsManager>()->ChangeLang(0);
  EXPECT_EQ(settings->lang, 0);
  EXPECT_EQ(Text("start"), "START!");
  // Its first start comes only now, after the change, so it goes straight from its scene text to
  // English and was never Portuguese.
  hidden->gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(shown->text, "COMEÇOU!");
  EXPECT_EQ(hidden->text, "BACK");
}

}  // namespace
}  // namespace motovia
