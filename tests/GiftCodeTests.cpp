// The code popup and the daily reward in the real garage: the gift code from the gift button,
// the web code fetched when five taps open the popup (from scripted answers, and from the
// project's own code service through the game binary), and the reward of a new day.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/DataManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Random.h"
#include "platform/net/Http.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/SaveFile.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "tests/BinaryRun.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;
using testrun::LabelText;
using testrun::Logged;
using testrun::ObjectAt;
using testrun::RunGame;
using testrun::WriteText;

fs::path TempDir(const char* what) {
  std::string pattern =
      (fs::temp_directory_path() / (std::string("motovia-") + what + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

class GiftCodeTest : public EngineTest {
 protected:
  GiftCodeTest() : EngineTest(MOTOVIA_SCENES_DIR), dir(TempDir("codes")) {
    LaunchOptions::dataDir = dir / "data";
    fs::create_directories(LaunchOptions::dataDir);
    // Stepped like the runner: the frame, then the web's answers.
    afterFrame = [](float) { Http().Poll(); };
  }
  ~GiftCodeTest() override {
    SetHttpClient(nullptr);
    fs::remove_all(dir);
  }

  void OpenGarage() {
    ASSERT_TRUE(engine->LoadSceneNow("bikes"));
    Frames(1);
  }
  // Types a code into the open code popup and presses OK; the popup's message after it.
  std::string Enter(const std::string& code) {
    GameObject* popup = Popups()->popupSecretInstance.Get();
    if (!popup) return "<no code popup>";
    popup->transform()
        .Find("inputCode")
        ->gameObject()
        .GetComponent<InputField>()
        ->SetTextAsTyped(code);
    Tap("btOk");
    return popup->transform().Find("txtMsg")->gameObject().GetComponent<Label>()->text;
  }
  // Five taps on the garage's title open the popup; it is wired a second later.
  void OpenByTaps() {
    for (int i = 0; i < 5; ++i) Tap("moneyPanel");
    Seconds(1.1);
  }
  PopupManager* Popups() const {
    return engine->FindObject("PopupManager")->GetComponent<PopupManager>();
  }

  fs::path dir;
};

// ---------------------------------------------------------------- the gift code

TEST_F(GiftCodeTest, GiftCodePaysOnceAndOnlyInTheGiftPopup) {
  OpenGarage();
  const float money = DataManager::m;
  Tap("btGift");
  ASSERT_TRUE(Popups()->popupSecretInstance.Get());
  EXPECT_TRUE(engine->FindObject("btYoutube")) << "the gift popup offers the channel";
  EXPECT_EQ(Enter("708415"), "CÓDIGO INVÁLIDO") << "the debug code counts only in the tap popup";
  EXPECT_EQ(Enter("391827"), "CÓDIGO INVÁLIDO");
  EXPECT_FALSE(Settings::Live()->debug);

  EXPECT_EQ(Enter("5827"), "GANHOU $ 2000 + 7 CRISTAIS!");
  EXPECT_EQ(DataManager::m, money + 2000);
  EXPECT_EQ(DataManager::cristal, 7);
  EXPECT_EQ(DataManager::listCodes, std::vector<std::string>{"5827"});
  EXPECT_FALSE(engine->FindObject("btOk")) << "a won code leaves no buttons to press again";
  Seconds(1.9);
  EXPECT_TRUE(Popups()->popupSecretInstance.Get());
  Seconds(0.2);
  EXPECT_FALSE(Popups()->popupSecretInstance.Get()) << "closed 2 s later";

  // Stored at once: a new garage hides the gift button, and the code no longer pays.
  auto saved = SaveFile(DataDirectory::Open(LaunchOptions::dataDir)).Load();
  ASSERT_TRUE(saved.record);
  EXPECT_EQ(*saved.record->listCodes, std::vector<std::string>{"5827"});
  Popups()->CreatePopupSecret("gift");
  EXPECT_EQ(Enter("5827"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(DataManager::m, money + 2000);
  OpenGarage();
  EXPECT_FALSE(engine->FindObject("btGift"));
}

TEST_F(GiftCodeTest, GiftCodeThroughTheBinaryAndAgainInALaterRun) {
  WriteText(dir / "gift.txt", "0.5 tap btGift\n0.8 type inputCode 5827\n1.0 tap btOk\n1.5 quit\n");
  const std::string args = "--scene bikes --data-dir '" + (dir / "player").string() +
                           "' --script '" + (dir / "gift.txt").string() + "'";
  const testrun::Run first = RunGame(dir, args);
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_EQ(LabelText(first.report, "Canvas/popupSecret/txtMsg"), "GANHOU $ 2000 + 7 CRISTAIS!");
  EXPECT_EQ(first.report["statics"]["DataManager"]["m"], 2500 + 2000);
  EXPECT_EQ(first.report["statics"]["DataManager"]["cristal"], 7);

  // The next run starts from that save: the gift button is gone, and the popup, opened all
  // the same, refuses the code.
  const testrun::Run second = RunGame(dir, args);
  EXPECT_EQ(ObjectAt(second.report, "Canvas/btGift")->at("active"), false);
  EXPECT_EQ(second.report["statics"]["DataManager"]["m"], 4500);
  LaunchOptions::dataDir = dir / "player";
  OpenGarage();
  Popups()->CreatePopupSecret("gift");
  EXPECT_EQ(Enter("5827"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(DataManager::m, 4500);
  EXPECT_EQ(DataManager::cristal, 7);
}

// ---------------------------------------------------------------- the popup by taps

TEST_F(GiftCodeTest, DebugCodeTogglesAndTheBonusPaysOncePerPress) {
  OpenGarage();
  OpenByTaps();
  EXPECT_FALSE(engine->FindObject("btYoutube")) << "the tap popup hides the channel button";
  EXPECT_EQ(Enter("5827"), "CÓDIGO INVÁLIDO") << "the gift code needs the gift popup";
  EXPECT_EQ(Enter("708415"), "DEBUG=True");
  EXPECT_TRUE(Settings::Live()->debug);
  Seconds(2.1);
  OpenByTaps();
  EXPECT_EQ(Enter("708415"), "DEBUG=False");
  EXPECT_FALSE(LogHas("708415")) << "the debug code is never logged";
  Seconds(2.1);

  // Wired twice (the popup's own call and the taps' call a second later): still one payment.
  const float money = DataManager::m;
  OpenByTaps();
  engine->FindObject("Secret")->GetComponent<Secret>()->SetSecret("secret");
  EXPECT_EQ(Enter("391827"), "GANHOU $ 50000");
  EXPECT_EQ(DataManager::m, money + 50000);

  // A second popup closes the first instead of leaving it behind.
  Popups()->CreatePopupSecret("gift");
  const Ref<GameObject> first = Popups()->popupSecretInstance;
  Popups()->CreatePopupSecret("gift");
  Seconds(1.0 / 60);
  EXPECT_FALSE(first) << "the first popup is gone";
  EXPECT_TRUE(Popups()->popupSecretInstance);
  int open = 0;
  for (Transform* child : engine->FindObject("Canvas")->transform().children())
    open += child->gameObject().name() == "popupSecret" && !child->gameObject().destroying();
  EXPECT_EQ(open, 1);
}

struct WebCase {
  const char* answer;  // nullptr: the request fails
  const char* typed;
  const char* message;
  float gained;
};

TEST_F(GiftCodeTest, WebCodeFromTheSiteAnswer) {
  const WebCase cases[] = {
      {"ABC.500", "ABC", "GANHOU $ 500", 500},
      {"  ABC.500\r\n", "ABC", "GANHOU $ 500", 500},
      {"ABC.100000", "ABC", "GANHOU $ 100000", 100000},
      {"XY7.2.5", "XY7", "CÓDIGO JÁ USADO", 0},
      {"ABC.500.x", "ABC", "CÓDIGO JÁ USADO", 0},
      {"ABC.500", "abc", "CÓDIGO INVÁLIDO", 0},
      {nullptr, "ABC", "CÓDIGO INVÁLIDO", 0},
  };
  for (const WebCase& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "no answer");
    std::vector<std::string> asked;
    SetHttpClient(MakeScriptedHttpClient([&](const std::string& url) {
      asked.push_back(url);
      HttpReply reply;
      reply.ok = c.answer != nullptr;
      if (c.answer) reply.body = c.answer;
      return reply;
    }));
    DataManager::listCodes.clear();
    OpenGarage();
    const float money = DataManager::m;
    OpenByTaps();
    EXPECT_EQ(Enter(c.typed), c.message);
    Seconds(0.1);
    EXPECT_EQ(DataManager::m, money + c.gained);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_TRUE(
        asked[0].starts_with("https://www.motoviagame.com/android-codes-return?game=vkd&rand="));
    const bool paid = c.gained > 0;
    EXPECT_EQ(asked.size(), paid ? 2u : 1u);
    if (paid) {
      EXPECT_EQ(asked[1], "https://www.motoviagame.com/android-codes?game=vkd&write=1");
      EXPECT_TRUE(LogHas("write OK"));
      EXPECT_EQ(DataManager::listCodes, std::vector<std::string>{c.typed});
    }
  }
}

TEST_F(GiftCodeTest, MalformedAnswersNeverPay) {
  std::vector<std::string> answers = {"",
                                      ".",
                                      "..",
                                      "ABC",
                                      "ABC.",
                                      ".500",
                                      "ABC.NaN",
                                      "ABC.nan",
                                      "ABC.inf",
                                      "ABC.-inf",
                                      "ABC.-5",
                                      "ABC.0",
                                      "ABC.-0",
                                      "ABC.1e30",
                                      "ABC.100001",
                                      "ABC.500abc",
                                      "ABC. 500",
                                      "ABC.0x20",
                                      "ABC.+5",
                                      std::string(5 * 1024, '#'),
                                      std::string("ABC.5\0"
                                                  "00",
                                                  7)};
  Random::Seed(13);
  const std::string junk = "AB.9-e+nNx \t\x01\xff";
  while (answers.size() < 100) {
    std::string a;
    const int length = Random::Range(0, 24);
    for (int i = 0; i < length; ++i)
      a += junk[static_cast<size_t>(Random::Range(0, int(junk.size())))];
    // Only answers that a sound reading refuses: a code, a dot and a whole number in range is not.
    const size_t dot = a.find('.');
    if (dot != std::string::npos && dot > 0) {
      const std::string rest = a.substr(dot + 1);
      if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos &&
          rest.size() < 6 && std::stoi(rest) > 0)
        continue;
    }
    answers.push_back(a);
  }
  // One garage; each answer meets a new code popup object, as a new garage would make.
  OpenGarage();
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer.substr(0, 40));
    SetHttpClient(MakeScriptedHttpClient([&](const std::string&) {
      HttpReply reply;
      reply.ok = true;
      reply.body = answer;
      return reply;
    }));
    Destroy(*engine->FindObject("Secret"));
    Seconds(1.0 / 60);
    Secret* secret = engine->CreateObject("Secret").AddComponent<Secret>();
    const float money = DataManager::m;
    for (int tap = 0; tap < 5; ++tap) secret->CheckOpenSecret();
    Seconds(1.1);
    EXPECT_FALSE(secret->webCode.has_value());
    const std::string code = answer.substr(0, answer.find('.'));
    EXPECT_EQ(Enter(code.empty() ? "ABC" : code),
              code == "391827" ? "GANHOU $ 50000" : "CÓDIGO INVÁLIDO");
    EXPECT_EQ(DataManager::m, money);
    EXPECT_TRUE(LogHas("Secret: the code service's answer is not"));
  }
}

// ---------------------------------------------------------------- notices

TEST_F(GiftCodeTest, MoneyChangedOutsideTheGameShowsTheNoticeAndSavesNothing) {
  OpenGarage();
  DataManager::m += 100000;  // as a memory editor would
  DataManager::SaveGame(false);
  EXPECT_FALSE(fs::exists(LaunchOptions::dataDir / "gamesave.save"));
  Seconds(1.0 / 60);
  GameObject* notice = Popups()->popupInstance.Get();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->name(), "popupNotice");
  EXPECT_EQ(notice->transform().Find("txt")->gameObject().GetComponent<Label>()->text,
            "SEU SALDO FOI ALTERADO FORA DO JOGO.\nO jogo não foi salvo.");
  Tap("btContinue");
  Seconds(2.0 / 60);  // the garage is reloaded at the end of the next frame and starts after it
  EXPECT_EQ(engine->activeSceneName(), "bikes");
  EXPECT_FALSE(engine->FindObject("popupNotice"));

  // The scene's own notice reads its key.
  engine->FindObject("SceneControl")->GetComponent<SceneControl>()->ShowNotice();
  Seconds(1.0 / 60);
  EXPECT_TRUE(engine->FindObject("popupNotice")
                  ->transform()
                  .Find("txt")
                  ->gameObject()
                  .GetComponent<Label>()
                  ->text.starts_with("ESTE JOGO ESTÁ EM DESENVOLVIMENTO."));
}

// ---------------------------------------------------------------- link popups

TEST_F(GiftCodeTest, LinkPopupOpensThePageOfTheLanguageAtTheClick) {
  OpenGarage();
  Popups()->CreatePopupLink("facebook");
  Seconds(1.0 / 60);
  Settings::Live()->lang = 0;
  Tap("btLink");
  EXPECT_TRUE(LogHas("Open address: https://www.facebook.com/motoviagame"));
  Settings::Live()->lang = 1;
  Tap("btLink");
  EXPECT_TRUE(LogHas("Open address: https://www.facebook.com/motoviagame.br"));
  Tap("btClose");
  EXPECT_FALSE(Popups()->popupInstance.Get());
  Popups()->OpenLink("website");
  EXPECT_TRUE(LogHas("Open address: https://www.kestrova-jogos.com.br?ref=app_vkd"));
  Popups()->OpenLink("elsewhere");
  EXPECT_TRUE(LogHas("Open address: https://www.youtube.com/@motoviagame"));
}

// ---------------------------------------------------------------- the code service

class CodeService {
 public:
  explicit CodeService(const fs::path& codes) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl(MOTOVIA_CODESERVICE, MOTOVIA_CODESERVICE, "--codes", codes.c_str(), "--host",
            "127.0.0.1", "--port", "0", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[128] = {};
    if (in && std::fgets(line, sizeof line, in))
      std::sscanf(line, "listening on 127.0.0.1:%d", &port_);
    if (in) std::fclose(in);
  }
  ~CodeService() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST_F(GiftCodeTest, WebCodeFromTheLocalCodeServiceThroughTheBinary) {
  const fs::path codes = dir / "codes.json";
  WriteText(codes, R"({ "codes": [ { "code": "ABC", "reward": 500, "used": false } ] })");
  CodeService service(codes);
  ASSERT_GT(service.port(), 0);
  WriteText(dir / "taps.txt",
            "0.1 tap moneyPanel\n0.2 tap moneyPanel\n0.3 tap moneyPanel\n0.4 tap moneyPanel\n"
            "0.5 tap moneyPanel\n1.7 type inputCode ABC\n1.8 tap btOk\n2.8 quit\n");
  const auto runWith = [&](const std::string& address, const std::string& player) {
    WriteText(dir / player / "config.json", "{ \"codeServiceUrl\": \"" + address + "\" }");
    return RunGame(dir, "--net --scene bikes --data-dir '" + (dir / player).string() +
                            "' --script '" + (dir / "taps.txt").string() + "'");
  };
  const std::string address = "http://127.0.0.1:" + std::to_string(service.port());

  const testrun::Run won = runWith(address, "player");
  ASSERT_EQ(won.exitCode, 0);
  EXPECT_EQ(LabelText(won.report, "Canvas/popupSecret/txtMsg"), "GANHOU $ 500");
  EXPECT_EQ(won.report["statics"]["DataManager"]["m"], 3000);
  EXPECT_TRUE(Logged(won.report, "str=ABC.500"));
  EXPECT_TRUE(Logged(won.report, "write OK")) << "the service saw the write request";
  EXPECT_NE(ReadWholeFile(codes)->find("\"used\": true"), std::string::npos);

  // The service now marks the code used; another player's game hears it.
  const testrun::Run used = runWith(address, "other");
  EXPECT_TRUE(Logged(used.report, "str=ABC.500.used"));
  EXPECT_EQ(LabelText(used.report, "Canvas/popupSecret/txtMsg"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(used.report["statics"]["DataManager"]["m"], 2500);

  // Nothing listening: the popup works on without the web code.
  const testrun::Run offline = runWith("http://127.0.0.1:1", "offline");
  ASSERT_EQ(offline.exitCode, 0);
  EXPECT_EQ(LabelText(offline.report, "Canvas/popupSecret/txtMsg"), "CÓDIGO INVÁLIDO");
  EXPECT_EQ(offline.report["statics"]["DataManager"]["m"], 2500);
}

// ---------------------------------------------------------------- the daily reward

TEST_F(GiftCodeTest, DailyRewardOncePerNewDayWithABike) {
  // A player who owns bike 4 and was rewarded the day before.
  const fs::path player = dir / "player";
  LaunchOptions::dataDir = player;
  fs::create_directories(player);
  DataManager::SetBikes();
  DataManager::dicBikes["bike4_unlocked"] = "1";
  DataManager::lastDailyReward = 20240509;
  DataManager::m = 500;
  DataManager::mCheck = DataManager::MoneyCheck(500);
  DataManager::SaveGame(true);

  const auto garage = [&](const std::string& date, const fs::path& data) {
    return RunGame(
        dir, "--scene bikes --seconds 0.2 --date " + date + " --data-dir '" + data.string() + "'",
        0.1);
  };
  const testrun::Run today = garage("2024-05-10", player);
  ASSERT_EQ(today.exitCode, 0);
  ASSERT_GE(today.trace.size(), 2u);
  // 0.1 s in: the popup shows the reward and the money has risen by it.
  const Json& shown = today.trace[1];
  const float reward = shown["statics"]["DailyReward"]["reward"].get<float>();
  EXPECT_GE(reward, 500);
  EXPECT_LE(reward, 890);
  EXPECT_EQ(static_cast<int>(reward) % 10, 0);
  EXPECT_NE(LabelText(shown, "Canvas/popupDailyReward/txt")
                .find("$ " + std::to_string(int(reward)) + "!"),
            std::string::npos);
  EXPECT_EQ(shown["statics"]["DataManager"]["m"].get<float>(), 500 + reward);
  EXPECT_TRUE(Logged(today.report, "sound money 1"));
  auto saved = SaveFile(DataDirectory::Open(player)).Load();
  ASSERT_TRUE(saved.record);
  EXPECT_EQ(saved.record->lastDailyReward, 20240510);
  EXPECT_EQ(saved.record->m, 500 + reward);

  for (const char* date : {"2024-05-10", "2024-05-01"}) {
    const testrun::Run again = garage(date, player);
    EXPECT_FALSE(ObjectAt(again.report, "Canvas/popupDailyReward")) << date;
    EXPECT_EQ(again.report["statics"]["DataManager"]["m"].get<float>(), 500 + reward) << date;
  }
  const testrun::Run newGame = garage("2024-05-10", dir / "new");
  EXPECT_FALSE(ObjectAt(newGame.report, "Canvas/popupDailyReward"));
  EXPECT_EQ(newGame.report["statics"]["DataManager"]["lastDailyReward"], 20210221);
  EXPECT_EQ(newGame.report["statics"]["DataManager"]["m"], 2500);

  EXPECT_EQ(RunGame(dir, "--scene bikes --seconds 0 --date 2024-13-01").exitCode, 2);
}

}  // namespace
}  // namespace motovia
