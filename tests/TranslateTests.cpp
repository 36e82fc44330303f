// The translation dictionary: both languages in full, the composite texts, the
// placeholders, a missing key, and labels that translate themselves when they start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Scripts/ButtonsManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/ui/Label.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

// Checks texts looked up from the static Translate dictionary against a Settings component that
// the constructor puts on its own object. Fill writes the language number there, empties the
// dictionary and fills it again; Text then does a lookup, which also puts current game values into
// placeholders. Language 0 is English and 1 is Portuguese. Because the dictionary and the game
// values are static, tests set what they need before looking anything up.
class TranslateTest : public EngineTest {
 protected:
  TranslateTest() {
    GameObject& holder = engine->CreateObject("Settings");
    settings = holder.AddComponent<Settings>();
  }
  void Fill(int lang) {
    // The language must be set before SetDic reads it, and the reset must come first, since a
    // dictionary that is already filled keeps its old texts.
    settings->lang = lang;
    Translate::ResetDic();
    Translate::SetDic();
  }
  static std::string Text(const std::string& key) { return Translate::GetTranslation(key); }
  // Counts newline characters, so a last line without one is not counted.
  static long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

  Settings* settings = nullptr;
};

TEST_F(TranslateTest, EachLanguageHoldsEveryKeyWithItsOwnTexts) {
  Fill(0);
  // This has to be a copy: the next Fill empties and refills the same static dictionary.
  const auto english = Translate::dic;
  Fill(1);
  const auto portuguese = Translate::dic;
  ASSERT_EQ(english.size(), 142u);
  ASSERT_EQ(portuguese.size(), 142u);
  // Equal sizes plus every English key being found in Portuguese mean that the two key sets are
  // identical.
  for (const auto& [key, text] : english) {
    ASSERT_TRUE(portuguese.contains(key)) << key;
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
  // at() throws on an absent key, so a lost entry fails the test instead of being compared as a
  // blank text.
  for (const auto& row : rows) {
    EXPECT_EQ(english.at(row.key), row.english) << row.key;
    EXPECT_EQ(portuguese.at(row.key), row.portuguese) << row.key;
  }
  EXPECT_TRUE(english.at("txtWebsite").starts_with("Visit "));
  EXPECT_TRUE(portuguese.at("txtWebsite").ends_with(" e jogue centenas de jogos grátis."));
}

TEST_F(TranslateTest, CompositeTextsAreBuiltLineByLine) {
  Fill(0);
  EXPECT_EQ(Text("txtFinishStatsNoItem"),
            "Distance Traveled\nLevel\nClose Overtakes\nWheeling\nTop Speed\nTOTAL\n");
  // The six lines of the version without items, plus the Items line, each ending in a newline.
  EXPECT_EQ(Lines(Text("txtFinishStats")), 7);
  EXPECT_TRUE(Text("txtFinishStats").ends_with("Top Speed\nItems\nTOTAL\n"));
  EXPECT_EQ(Lines(Text("txtStats")), 10);
  EXPECT_EQ(Text("txtCredits"),
            "GRAPHICS, PROGRAMMING & MUSIC\nVelmaro\n\nTHANKS\nYou: for playing this game.\n"
            "God: for being so great and good.\n\n"
            "\"There is no way to peace. Peace is the way.\" Tavrin");
  // levelX has a stored text but is not a composite one, so the long text for it is empty.
  EXPECT_EQ(Translate::GetLongText("levelX"), "");
  Fill(1);
  EXPECT_TRUE(Text("txtFinishStatsNoItem").starts_with("Distância Percorrida\nFase\n"));
}

TEST_F(TranslateTest, PlaceholdersAreFilledAtLookup) {
  LevelManager::level = 12;
  LevelManager::pctCompleted = 12.5f;
  Game::cristalsRequired = 5;
  Game::totalBonus = 41;  // and half as much again, 20.5 rounded to 20
  Translate::dailyRewardSource = [] { return 640.0f; };
  Fill(0);
  EXPECT_EQ(Text("levelFinished"), "LEVEL 12 FINISHED");
  // The expected counts are 1 and 2 although cristalsRequired is 5, so neither text prints that
  // number as it stands.
  EXPECT_EQ(Text("continueForCristal"), "Continue for 1 cristal?");
  EXPECT_EQ(Text("continueForCristals"), "Continue for 2 cristals?");
  EXPECT_EQ(Text("txtMode1"), "Just reach the finish line without fall (12.5% completed).");
  // 41 plus the rounded half, 20, gives 61.
  EXPECT_EQ(Text("txtRewarded"), "WATCH THE AD AND EARN $ 61 BONUS");
  EXPECT_EQ(Text("txtDailyReward"),
            "$$$ DAILY REWARD $$$\nPlay every day and earn free money!\nToday you earn $ 640!");
  // Stored texts keep their placeholders.
  EXPECT_EQ(Translate::dic.at("levelX"), "LEVEL {level}");
  Fill(1);
  EXPECT_EQ(Text("levelFinished"), "FASE 12 FINALIZADA");
  EXPECT_EQ(Text("continueForCristals"), "Continuar por 2 cristais?");
}

TEST_F(TranslateTest, FillingTwiceChangesNothingUntilTheLanguageIsReset) {
  Fill(1);
  settings->lang = 0;
  // Without a reset this call leaves the Portuguese texts in place, even though Settings now says
  // English.
  Translate::SetDic();
  EXPECT_EQ(Text("start"), "COMEÇOU!");
  Translate::ResetDic();
  EXPECT_FALSE(Translate::set);
  Translate::SetDic();
  EXPECT_EQ(Text("start"), "START!");
}

TEST_F(TranslateTest, AMissingKeyGivesItselfAndOneLogLine) {
  Fill(0);
  EXPECT_EQ(Text("noSuchKey"), "noSuchKey");
  const auto& log = engine->logLines();
  // The comparison is with whole log lines, and one lookup must add exactly one of them.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Translate: no text for key \"noSuchKey\""), 1);
}

TEST_F(TranslateTest, LabelsTranslateOnceWhenTheyStart) {
  Fill(1);
  const auto makeLabel = [&](const std::string& key, bool active) {
    GameObject& object = engine->CreateObject("label " + key);
    Label* label = object.AddComponent<Label>();
    label->text = "scene text";
    object.AddComponent<Translate>()->id = key;
    // Done before any frame runs, so the Translate on a hidden object has not started yet.
    object.SetActive(active);
    return label;
  };
  Label* shown = makeLabel("start", true);
  Label* hidden = makeLabel("back", false);
  Label* keyless = makeLabel("", true);
  Frames(1);
  EXPECT_EQ(shown->text, "COMEÇOU!");
  EXPECT_EQ(hidden->text, "scene text") << "a hidden label starts when first shown";
  // An empty key leaves the label's own text alone.
  EXPECT_EQ(keyless->text, "scene text");
  // A change of language reaches labels that start later, not those already started.
  GameObject& buttons = engine->CreateObject("SceneControl");
  // ChangeLang must refill the dictionary as well as store the number, because the lookup below
  // finds English without a reset here.
  buttons.AddComponent<ButtonsManager>()->ChangeLang(0);
  EXPECT_EQ(settings->lang, 0);
  EXPECT_EQ(Text("start"), "START!");
  // The first activation lets Translate start in the next frame, when it reads the dictionary as
  // it is by then, in English.
  hidden->gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(shown->text, "COMEÇOU!");
  EXPECT_EQ(hidden->text, "BACK");
}

}  // namespace
}  // namespace motovia
