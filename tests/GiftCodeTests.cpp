// The code popup and the daily reward in the real garage: the gift code from the gift button,
// the web code fetched when five taps open the popup and paid only once the site confirms
// this game's claim of it (from scripted and held answers, and from a local site through
// the game binary), and the reward of a new day.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/DataManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "platform/core/GameConfig.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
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

// mkdtemp fills in the trailing X's inside the buffer it is given, so the pattern has to be a
// writable string of its own rather than a literal or a temporary. The pointer it returns points
// into that same buffer; converting it to a path copies the text before the local string goes
// away.
fs::path TempDir(const char* what) {
  std::string pattern =
      (fs::temp_directory_path() / (std::string("motovia-") + what + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

// The site's answer to a read or to a claim, as the client hands it over.
HttpReply SiteReply(long status, const std::string& body = "") {
  HttpReply reply;
  reply.status = status;
  reply.ok = status >= 200 && status <= 299;
  if (reply.ok) reply.body = body;
  reply.error = status == 0 ? "Couldn't connect to server"
                : reply.ok  ? ""
                            : "HTTP " + std::to_string(status);
  return reply;
}

bool IsClaim(const std::string& url) { return url.find("/android-codes?") != std::string::npos; }

class GiftCodeTest : public EngineTest {
 protected:
  GiftCodeTest() : EngineTest(MOTOVIA_SCENES_DIR), dir(TempDir("codes")) {
    LaunchOptions::dataDir = dir / "data";
    fs::create_directories(LaunchOptions::dataDir);
    // Stepped like the runner: the frame, then the web's answers.
    afterFrame = [](float) { Http().Poll(); };
  }
  ~GiftCodeTest() override {
    if (usesCodeService) GameConfig::Reset();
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
  // The open code popup's message now.
  std::string Message() {
    GameObject* message = At("popupSecret/txtMsg");
    return message ? message->GetComponent<Label>()->text : "<no code popup>";
  }
  // Five taps on the garage's title open the popup; it is wired a second later.
  void OpenByTaps() {
    for (int i = 0; i < 5; ++i) Tap("moneyPanel");
    Seconds(1.1);
  }
  PopupManager* Popups() const {
    return engine->FindObject("PopupManager")->GetComponent<PopupManager>();
  }
  // Points this game at the code service at `address` until the test ends.
  void UseCodeService(const std::string& address) {
    WriteText(LaunchOptions::dataDir / "config.json",
              "{ \"codeServiceUrl\": \"" + address + "\" }");
    GameConfig::SetOverrideDirectory(LaunchOptions::dataDir);
    usesCodeService = true;
  }
  // Frames in real time (the web answers on its own clock) until `done`, at most `frames`.
  void FramesUntil(const std::function<bool()>& done, int frames, int msEach) {
    for (int i = 0; i < frames && !done(); ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(msEach));
    }
  }

  fs::path dir;
  bool usesCodeService = false;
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
  // The quit comes 0.5 s after OK, well inside the 2 s for which a won popup stays open, so its
  // message is still there to be read from the final report.
  WriteText(dir / "gift.txt", "0.5 tap btGift\n0.8 type inputCode 5827\n1.0 tap btOk\n1.5 quit\n");
  const std::string args = "--scene bikes --data-dir '" + (dir / "player").string() +
                           "' --script '" + (dir / "gift.txt").string() + "'";
  const testrun::Run first = RunGame(dir, args);
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_EQ(LabelText(first.report, "Canvas/popupSecret/txtMsg"), "GANHOU $ 2000 + 7 CRISTAIS!");
  // 2500 is the money a new player starts with, since this data directory holds no save before the
  // first run.
  EXPECT_EQ(first.report["statics"]["DataManager"]["m"], 2500 + 2000);
  EXPECT_EQ(first.report["statics"]["DataManager"]["cristal"], 7);

  // The next run starts from that save: the gift button is gone, and the popup, opened all
  // the same, refuses the code.
  const testrun::Run second = RunGame(dir, args);
  EXPECT_EQ(ObjectAt(second.report, "Canvas/btGift")->at("active"), false);
  EXPECT_EQ(second.report["statics"]["DataManager"]["m"], 4500);
  // Points this process at the save the binary wrote, and must come before OpenGarage, which takes
  // the player's data from there. That the money below is 4500 shows the save was read.
  LaunchOptions::dataDir = dir / "player";
  OpenGarage();
  Popups()->CreatePopupSecret("gift");
  EXPECT_EQ(Enter("5827"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(DataManager::m, 4500);
  EXPECT_EQ(DataManager::cristal, 7);
}

// ---------------------------------------------------------------- the popup by taps

TEST_F(GiftCodeTest, DebugCodeTogglesAndTheBonusPaysOncePerPress) {
  SetHttpClient(
      MakeScriptedHttpClient([](const std::string&) { return SiteReply(200, "XYZ.500"); }));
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
  long readStatus;   // the site's status for the read (0: no connection)
  const char* read;  // its answer when it answers 200
  long claimStatus;  // the site's status for a claim, if one is sent
  const char* typed;
  const char* message;
  float gained;
  const char* claimed;  // the claim's code as sent, when one is sent
};

TEST_F(GiftCodeTest, WebCodePaysOnlyWhenTheSiteConfirmsTheClaim) {
  const WebCase cases[] = {
      {200, "ABC.500", 200, "ABC", "GANHOU $ 500", 500, "ABC"},
      {200, "  ABC.500\r\n", 200, "ABC", "GANHOU $ 500", 500, "ABC"},
      {200, "ABC.100000", 200, "ABC", "GANHOU $ 100000", 100000, "ABC"},
      {200, "A+B&C.25", 200, "A+B&C", "GANHOU $ 25", 25, "A%2BB%26C"},
      {200, "XY7.2.5", 200, "XY7", "CÓDIGO JÁ USADO", 0, nullptr},
      {200, "ABC.500.x", 200, "ABC", "CÓDIGO JÁ USADO", 0, nullptr},
      {200, "ABC.500", 200, "abc", "CÓDIGO INVÁLIDO", 0, nullptr},
      {200, "ABC.500", 409, "ABC", "CÓDIGO JÁ USADO", 0, "ABC"},
      {200, "ABC.500", 404, "ABC", "CÓDIGO INVÁLIDO", 0, "ABC"},
      {200, "ABC.500", 400, "ABC", "CÓDIGO INVÁLIDO", 0, "ABC"},
      {200, "ABC.500", 429, "ABC", "TENTE MAIS TARDE", 0, "ABC"},
      {200, "ABC.500", 503, "ABC", "TENTE MAIS TARDE", 0, "ABC"},
      {200, "ABC.500", 204, "ABC", "TENTE MAIS TARDE", 0, "ABC"},
      {200, "ABC.500", 0, "ABC", "SEM CONEXÃO", 0, "ABC"},
      // The site could not be asked for today's code: a code may be today's, so it is not
      // called invalid; the site is asked again when OK is pressed.
      {0, nullptr, 200, "ABC", "SEM CONEXÃO", 0, nullptr},
      {503, nullptr, 200, "ABC", "TENTE MAIS TARDE", 0, nullptr},
  };
  for (const WebCase& c : cases) {
    SCOPED_TRACE(std::string(c.read ? c.read : "no answer") + " / " +
                 std::to_string(c.claimStatus));
    std::vector<std::string> asked;
    SetHttpClient(MakeScriptedHttpClient([&](const std::string& url) {
      asked.push_back(url);
      return IsClaim(url) ? SiteReply(c.claimStatus, "OK")
                          : SiteReply(c.readStatus, c.read ? c.read : "");
    }));
    DataManager::listCodes.clear();
    OpenGarage();
    const float money = DataManager::m;
    OpenByTaps();
    const bool asksSite = c.claimed || c.readStatus != 200;
    EXPECT_EQ(Enter(c.typed), asksSite ? "VERIFICANDO..." : c.message);
    if (asksSite) {
      EXPECT_FALSE(At("popupSecret/inputCode")->GetComponent<InputField>()->interactable)
          << "the code asked about stays as typed";
      EXPECT_EQ(DataManager::m, money) << "nothing is paid before the site confirms";
    }
    Seconds(0.1);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(DataManager::m, money + c.gained);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_TRUE(
        asked[0].starts_with("https://www.motoviagame.com/android-codes-return?game=vkd&rand="));
    std::vector<std::string> claims;
    for (const std::string& url : asked)
      if (IsClaim(url)) claims.push_back(url);
    if (c.claimed) {
      EXPECT_EQ(
          claims,
          std::vector<std::string>{
              std::string("https://www.motoviagame.com/android-codes?game=vkd&write=1&code=") +
              c.claimed});
    } else {
      EXPECT_TRUE(claims.empty());
    }
    EXPECT_EQ(asked.size() - claims.size(), c.readStatus == 200 ? 1u : 2u);
    const bool paid = c.gained > 0;
    EXPECT_EQ(DataManager::listCodes,
              paid ? std::vector<std::string>{c.typed} : std::vector<std::string>{});
    if (c.claimed) {
      EXPECT_TRUE(LogHas(paid ? "write OK" : "write FAILED"));
    }
    if (paid) {
      EXPECT_FALSE(At("popupSecret/btOk"));
      auto saved = SaveFile(DataDirectory::Open(LaunchOptions::dataDir)).Load();
      ASSERT_TRUE(saved.record);
      EXPECT_EQ(*saved.record->listCodes, std::vector<std::string>{c.typed}) << "saved at once";
    } else {
      ASSERT_TRUE(At("popupSecret/btOk")) << "another try";
      EXPECT_TRUE(At("popupSecret/inputCode")->GetComponent<InputField>()->interactable);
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

// A local site that keeps the codebook as the game's site does: a read offers the code, and
// the first claim of a code wins it (200), later ones are refused (409 "USED"), a claim
// naming no code or an unknown one too (400, 404). A claim delay holds a claim's answer back
// after the code has been marked, as a slow site would.
class LocalSite {
 public:
  LocalSite() {
    server_.Get("/android-codes-return", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ABC.500", "text/plain");
    });
    server_.Get("/android-codes", [this](const httplib::Request& req, httplib::Response& res) {
      int delayMs = 0;
      {
        std::lock_guard lock(mutex_);
        if (req.get_param_value("game") != "vkd" || req.get_param_value("write") != "1" ||
            !req.has_param("code")) {
          res.status = 400;
        } else if (req.get_param_value("code") != "ABC") {
          res.status = 404;
        } else if (used_) {
          res.status = 409;
          res.set_content("USED", "text/plain");
        } else {
          used_ = true;
          ++won_;
          res.set_content("OK", "text/plain");
        }
        delayMs = claimDelayMs;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalSite() {
    server_.stop();
    thread_.join();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int won() {
    std::lock_guard lock(mutex_);
    return won_;
  }
  void SetClaimDelay(int delayMs) {
    std::lock_guard lock(mutex_);
    claimDelayMs = delayMs;
  }

 private:
  std::mutex mutex_;
  int claimDelayMs = 0;
  bool used_ = false;
  int won_ = 0;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A player's run of the game binary, on the web, against the code service at `address`:
// five taps open the code popup, `code` is typed and OK pressed, and the run ends while a
// won code's message still shows. The day's code has 2.5 s to come and the claim 1.8 s to
// come back, room for a busy machine (these runs keep to the real clock). Each player
// keeps a data folder of their own under `dir`.
testrun::Run ClaimThroughTheBinary(const fs::path& dir, const std::string& address,
                                   const std::string& player, const std::string& code = "ABC") {
  const fs::path script = dir / (player + "-taps.txt");
  WriteText(script,
            "0.1 tap moneyPanel\n0.2 tap moneyPanel\n0.3 tap moneyPanel\n"
            "0.4 tap moneyPanel\n0.5 tap moneyPanel\n2.5 type inputCode " +
                code + "\n2.6 tap btOk\n4.4 quit\n");
  WriteText(dir / player / "config.json", "{ \"codeServiceUrl\": \"" + address + "\" }");
  return RunGame(dir, "--net --scene bikes --data-dir '" + (dir / player).string() +
                          "' --script '" + script.string() + "'");
}

TEST_F(GiftCodeTest, WebCodeClaimedAtALocalSiteThroughTheBinary) {
  LocalSite site;
  const auto runWith = [&](const std::string& address, const std::string& player) {
    return ClaimThroughTheBinary(dir, address, player);
  };

  const testrun::Run won = runWith(site.address(), "player");
  ASSERT_EQ(won.exitCode, 0);
  EXPECT_EQ(LabelText(won.report, "Canvas/popupSecret/txtMsg"), "GANHOU $ 500");
  EXPECT_EQ(won.report["statics"]["DataManager"]["m"], 3000);
  EXPECT_TRUE(Logged(won.report, "str=ABC.500"));
  EXPECT_TRUE(Logged(won.report, "write OK"));
  EXPECT_EQ(site.won(), 1);

  // Another player's game, offered the same code, is told it is gone and gains nothing.
  const testrun::Run used = runWith(site.address(), "other");
  EXPECT_EQ(LabelText(used.report, "Canvas/popupSecret/txtMsg"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(used.report["statics"]["DataManager"]["m"], 2500);
  EXPECT_EQ(site.won(), 1);

  // Nothing listening: the player is told so, not that the code is invalid.
  const testrun::Run offline = runWith("http://127.0.0.1:1", "offline");
  ASSERT_EQ(offline.exitCode, 0);
  EXPECT_EQ(LabelText(offline.report, "Canvas/popupSecret/txtMsg"), "SEM CONEXÃO");
  EXPECT_EQ(offline.report["statics"]["DataManager"]["m"], 2500);
}

// The site owner's own code service, run as its binary: a codebook in an SQLite file of
// `dir`, management verbs from its command line, and serving on a port of 127.0.0.1 that the
// system picks and the service names in its first line, so parallel tests never collide.
// It is stopped (SIGTERM, then waited for) when the object goes, whatever the test found.
class CodeService {
 public:
  explicit CodeService(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }
  ~CodeService() { Stop(); }
  CodeService(const CodeService&) = delete;
  CodeService& operator=(const CodeService&) = delete;

  // Runs a verb ("add CODE REWARD", "list") to its end: its exit status, and what it wrote.
  int Verb(const std::string& verb, std::string* out) const {
    const std::string command =
        "'" MOTOVIA_CODESERVICE "' --db '" + db().string() + "' " + verb + " </dev/null 2>&1";
    out->clear();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out->append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Serves until Stop; false when it ended or said nothing of where it listens.
  bool Start() {
    const std::string file = db().string();
    const std::string out = (dir_ / "serve.out").string();
    const std::string err = (dir_ / "serve.err").string();
    std::vector<std::string> args = {MOTOVIA_CODESERVICE, "--db",   file, "--host",
                                     "127.0.0.1",         "--port", "0"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const std::string said = ReadText(dir_ / "serve.out");
      if (std::sscanf(said.c_str(), "listening on 127.0.0.1:%d", &port_) == 1) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // SIGTERM and the wait for the drain: the exit status, -1 when it had to be killed.
  int Stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    for (pid_t done; (done = waitpid(pid_, &status, WNOHANG)) != pid_;) {
      if (done < 0) {
        pid_ = -1;
        return status_ = -1;
      }
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status_ = -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Everything the serving run wrote: where it listened, one line per request, its end.
  std::string Log() const { return ReadText(dir_ / "serve.out") + ReadText(dir_ / "serve.err"); }

 private:
  fs::path db() const { return dir_ / "codes.sqlite"; }
  static std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
};

TEST_F(GiftCodeTest, WebCodePaysOnceAtTheRealCodeService) {
  CodeService service(dir / "service");
  std::string said;
  ASSERT_EQ(service.Verb("add MV-7Q4X 750", &said), 0) << said;
  ASSERT_TRUE(service.Start()) << service.Log();

  // The first player is offered the code, claims it and is paid once the service confirms.
  const testrun::Run won = ClaimThroughTheBinary(dir, service.address(), "first", "MV-7Q4X");
  ASSERT_EQ(won.exitCode, 0);
  EXPECT_EQ(LabelText(won.report, "Canvas/popupSecret/txtMsg"), "GANHOU $ 750");
  EXPECT_EQ(won.report["statics"]["DataManager"]["m"], 2500 + 750);
  EXPECT_TRUE(Logged(won.report, "str=MV-7Q4X.750"));
  EXPECT_TRUE(Logged(won.report, "write OK"));
  auto saved = SaveFile(DataDirectory::Open(dir / "first")).Load();
  ASSERT_TRUE(saved.record);
  EXPECT_EQ(saved.record->m, 2500 + 750);
  EXPECT_EQ(*saved.record->listCodes, std::vector<std::string>{"MV-7Q4X"});

  // The next player, in a game of their own, types the same code: it is gone.
  const testrun::Run used = ClaimThroughTheBinary(dir, service.address(), "second", "MV-7Q4X");
  ASSERT_EQ(used.exitCode, 0);
  EXPECT_EQ(LabelText(used.report, "Canvas/popupSecret/txtMsg"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(used.report["statics"]["DataManager"]["m"], 2500);
  EXPECT_TRUE(used.report["statics"]["DataManager"]["listCodes"].empty());

  // A new code, added while the service serves, is offered to a player in this game; another
  // player claims it before this one presses OK, so the service's refusal is what they see.
  ASSERT_EQ(service.Verb("add MV-8R5Y 300", &said), 0) << said;
  SetHttpClient(MakeCurlHttpClient(2000));
  UseCodeService(service.address());
  OpenGarage();
  const float money = DataManager::m;
  OpenByTaps();
  const Secret* secret = engine->FindObject("Secret")->GetComponent<Secret>();
  FramesUntil([&] { return !!secret->webCode; }, 500, 2);
  ASSERT_TRUE(secret->webCode) << "the service offered the new code";
  httplib::Client other(service.address());
  const auto taken = other.Get("/android-codes?game=vkd&write=1&code=MV-8R5Y");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 200);
  EXPECT_EQ(Enter("MV-8R5Y"), "VERIFICANDO...");
  FramesUntil([&] { return Message() != "VERIFICANDO..."; }, 500, 2);
  EXPECT_EQ(Message(), "CÓDIGO JÁ USADO");
  EXPECT_EQ(DataManager::m, money);
  EXPECT_TRUE(DataManager::listCodes.empty());
  EXPECT_TRUE(LogHas("write FAILED"));

  // The site owner sees both codes spent, while the service still serves.
  ASSERT_EQ(service.Verb("list", &said), 0) << said;
  EXPECT_EQ(said, "MV-7Q4X\t750\tused\nMV-8R5Y\t300\tused\n");
  EXPECT_EQ(service.Stop(), 0) << "a clean drain on SIGTERM\n" << service.Log();
  const std::string log = service.Log();
  // Each claim is logged with its answer: the first player's and the other player's won, this
  // game's came second.
  std::vector<std::string> claims;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("GET /android-codes?game=vkd&write=1&code=#");
    if (at != std::string::npos) claims.push_back(line.substr(line.find(' ', at + 4) + 1, 3));
  }
  EXPECT_EQ(claims, (std::vector<std::string>{"200", "200", "409"})) << log;
  EXPECT_EQ(log.find("MV-7Q4X"), std::string::npos) << "the log never holds a code\n" << log;
  EXPECT_EQ(log.find("MV-8R5Y"), std::string::npos) << "the log never holds a code\n" << log;
}

TEST_F(GiftCodeTest, ClaimThatTimesOutPaysNothing) {
  LocalSite site;
  site.SetClaimDelay(1200);
  SetHttpClient(MakeCurlHttpClient(400));
  UseCodeService(site.address());
  OpenGarage();
  const float money = DataManager::m;
  OpenByTaps();
  // The read is quick; the claim's answer comes only after the client gave up on it.
  const Secret* secret = engine->FindObject("Secret")->GetComponent<Secret>();
  FramesUntil([&] { return !!secret->webCode; }, 300, 2);
  ASSERT_TRUE(secret->webCode) << "the site offered today's code";
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  FramesUntil([&] { return Message() != "VERIFICANDO..."; }, 400, 5);
  EXPECT_EQ(Message(), "SEM CONEXÃO");
  EXPECT_EQ(DataManager::m, money);
  EXPECT_TRUE(DataManager::listCodes.empty());
  EXPECT_TRUE(LogHas("write FAILED"));
  EXPECT_TRUE(LogHas("Secret: the claim was not confirmed: Timeout"))
      << testing::PrintToString(engine->logLines());
}

// A site whose answers the test hands over when it wants: reads and claims stay out until
// Answer is called for their path.
class HeldSite : public HttpClient {
 public:
  std::shared_ptr<const HttpReply> Get(const std::string& url) override {
    auto reply = std::make_shared<HttpReply>();
    out_.emplace_back(url, reply);
    asked.push_back(url);

    return reply;
  }
  void Poll() override {}
  std::size_t pending() const override { return out_.size(); }
  // Completes every request out whose address has `path`; how many.
  int Answer(const std::string& path, long status, const std::string& body = "") {
    int answered = 0;
    for (auto it = out_.begin(); it != out_.end();) {
      if (it->first.find(path + "?") == std::string::npos) {
        ++it;
        continue;
      }
      *it->second = SiteReply(status, body);
      it->second->done = true;
      it = out_.erase(it);
      ++answered;
    }
    return answered;
  }
  int Claims() const {
    return static_cast<int>(std::count_if(asked.begin(), asked.end(), IsClaim));
  }
  std::vector<std::string> asked;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<HttpReply>>> out_;
};

TEST_F(GiftCodeTest, OneClaimPaysOnceWhateverThePlayerDoesMeanwhile) {
  auto owned = std::make_unique<HeldSite>();
  HeldSite& site = *owned;
  SetHttpClient(std::move(owned));
  // A new popup by taps, once the site has offered today's code in it.
  const auto reopen = [&] {
    if (At("popupSecret/btCancel")) Tap("popupSecret/btCancel");
    OpenByTaps();
    ASSERT_EQ(site.Answer("/android-codes-return", 200, "ABC.500"), 1);
    Frames(2);
  };
  OpenGarage();
  const float money = DataManager::m;

  // Typed before the site has offered today's code: the press waits for the offer, then
  // claims; taps, Return and a direct call meanwhile send nothing more.
  OpenByTaps();
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  EXPECT_EQ(site.Claims(), 0);
  ASSERT_EQ(site.Answer("/android-codes-return", 200, "ABC.500"), 1);
  Frames(2);
  EXPECT_EQ(site.Claims(), 1);
  Tap("popupSecret/btOk");
  PressKey(Key::Return);
  engine->FindObject("Secret")->GetComponent<Secret>()->CheckCode();
  Frames(2);
  EXPECT_EQ(site.Claims(), 1);
  EXPECT_EQ(Message(), "VERIFICANDO...");
  EXPECT_EQ(DataManager::m, money);

  // The popup is closed before the site answers, and opened again: the same code typed
  // there waits for the claim still out rather than sending another.
  Tap("popupSecret/btCancel");
  EXPECT_FALSE(Popups()->popupSecretInstance.Get());
  reopen();
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  Frames(2);
  EXPECT_EQ(site.Claims(), 1);
  // It is closed again, and the garage left, before the confirmation arrives.
  Tap("popupSecret/btCancel");
  ASSERT_TRUE(engine->LoadSceneNow("levels"));
  Frames(2);
  ASSERT_EQ(site.Answer("/android-codes", 200, "OK"), 1);
  Frames(3);
  // The site gave the code to this game: it pays, once, when the garage is back.
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  Frames(3);
  EXPECT_EQ(DataManager::m, money + 500);
  EXPECT_EQ(DataManager::listCodes, std::vector<std::string>{"ABC"});
  EXPECT_TRUE(LogHas("write OK"));
  Frames(60);
  EXPECT_EQ(DataManager::m, money + 500);
  reopen();
  EXPECT_EQ(Enter("ABC"), "CÓDIGO JÁ USADO");
  EXPECT_EQ(site.Claims(), 1);

  // A claim answered while its popup is still open shows the win there; one that the site
  // refuses while the garage is gone pays nothing when it is back.
  DataManager::listCodes.clear();
  reopen();
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  ASSERT_EQ(site.Answer("/android-codes", 200, "OK"), 1);
  Frames(2);
  EXPECT_EQ(Message(), "GANHOU $ 500");
  EXPECT_EQ(DataManager::m, money + 1000);
  Seconds(2.1);
  DataManager::listCodes.clear();
  reopen();
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  ASSERT_TRUE(engine->LoadSceneNow("levels"));
  Frames(2);
  ASSERT_EQ(site.Answer("/android-codes", 409, "USED"), 1);
  ASSERT_TRUE(engine->LoadSceneNow("bikes"));
  Frames(3);
  EXPECT_EQ(DataManager::m, money + 1000);
  EXPECT_TRUE(DataManager::listCodes.empty());
}

TEST_F(GiftCodeTest, UnreachableSiteIsAskedAgainWhenOkIsPressed) {
  auto owned = std::make_unique<HeldSite>();
  HeldSite& site = *owned;
  SetHttpClient(std::move(owned));
  OpenGarage();
  const float money = DataManager::m;
  OpenByTaps();
  ASSERT_EQ(site.Answer("/android-codes-return", 0), 1);
  Frames(2);
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  ASSERT_EQ(site.Answer("/android-codes-return", 0), 1) << "asked again";
  Frames(2);
  EXPECT_EQ(Message(), "SEM CONEXÃO");
  // Back on line: the next press asks for the offer, claims and pays.
  EXPECT_EQ(Enter("ABC"), "VERIFICANDO...");
  ASSERT_EQ(site.Answer("/android-codes-return", 200, "ABC.500"), 1);
  Frames(2);
  ASSERT_EQ(site.Answer("/android-codes", 200, "OK"), 1);
  Frames(2);
  EXPECT_EQ(Message(), "GANHOU $ 500");
  EXPECT_EQ(DataManager::m, money + 500);
  // Codes that are not the site's still read invalid once it has answered.
  EXPECT_EQ(site.Claims(), 1);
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
  // The check value has to be set together with the money, or SaveGame would take the balance for
  // one changed outside the game and write nothing.
  DataManager::mCheck = DataManager::MoneyCheck(500);
  DataManager::SaveGame(true);

  // A run of 0.2 s with a trace entry each 0.1 s: entry 0 is the start and entry 1 the moment at
  // which the popup is examined.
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
  // The reward is drawn in the other process, so the test reads it from the trace and checks its
  // form: a multiple of ten from 500 to 890. The exact value is then used for the popup's text,
  // the money and the save.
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

  // The same day pays nothing more, and neither does an earlier one: 20240501 is below the stored
  // 20240510, so setting the clock back earns no reward.
  for (const char* date : {"2024-05-10", "2024-05-01"}) {
    const testrun::Run again = garage(date, player);
    EXPECT_FALSE(ObjectAt(again.report, "Canvas/popupDailyReward")) << date;
    EXPECT_EQ(again.report["statics"]["DataManager"]["m"].get<float>(), 500 + reward) << date;
  }
  // The stored date of a new game is years old, so the date alone would allow a reward; what is
  // missing is a bike.
  const testrun::Run newGame = garage("2024-05-10", dir / "new");
  EXPECT_FALSE(ObjectAt(newGame.report, "Canvas/popupDailyReward"));
  EXPECT_EQ(newGame.report["statics"]["DataManager"]["lastDailyReward"], 20210221);
  EXPECT_EQ(newGame.report["statics"]["DataManager"]["m"], 2500);

  // Month 13 is refused as an argument, with exit code 2, instead of being turned into some other
  // date.
  EXPECT_EQ(RunGame(dir, "--scene bikes --seconds 0 --date 2024-13-01").exitCode, 2);
}

}  // namespace
}  // namespace motovia
