// Gift codes. The messages of the code popup are the game's fixed Portuguese texts. The
// web code is whatever the game's site offers today; its answer is checked before a
// single coin of it can be credited.
#include "Scripts/Secret.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "Scripts/DataManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "platform/core/CharConv.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/Browser.h"
#include "platform/net/Http.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {
constexpr int kTapsToOpen = 5;
constexpr float kWireDelay = 1;   // the popup is wired a second after the taps open it
constexpr float kCloseDelay = 2;  // a won code's message stays this long
constexpr float kGiftMoney = 2000;
constexpr int kGiftCristals = 7;
constexpr float kBonusMoney = 50000;
// A web code is worth at most this: anything above is not one of ours.
constexpr float kMostWebReward = 100000;
constexpr size_t kMostLoggedAnswer = 200;
const char* const kGame = "vkd";
constexpr float kWaitingAlpha = 0.5f;  // OK while the site is asked

// Splits at each dot and keeps empty pieces: "A..1" gives "A", "" and "1". Text without a dot
// comes back as one field, even when it is empty, so the result has at least one element and
// fields[0] can be read without a size check.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    // On the last piece dot is npos, so the length is far too large and substr cuts it at the end
    // of the text.
    fields.push_back(text.substr(start, dot - start));
    if (dot == std::string::npos) return fields;
    start = dot + 1;
  }
}

// Text of nothing but white space gives an empty string. SetWebData needs this step because a line
// end after the reward would make its number check fail.
std::string Trimmed(const std::string& text) {
  const char* space = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Looked up by name at each use and not held, so callers must handle null when the object or its
// component is absent.
PopupManager* Popups() {
  GameObject* holder = FindObject("PopupManager");
  return holder ? holder->GetComponent<PopupManager>() : nullptr;
}

// The popup's text for a request the site could not answer.
const char* FailureText(const HttpReply& reply) {
  return reply.status == 0 ? Secret::kOfflineText : Secret::kLaterText;
}

// Null both when no child has that name and when the child lacks the component.
template <class T>
T* Under(GameObject& root, const std::string& name) {
  Transform* child = root.transform().Find(name);
  return child ? child->gameObject().GetComponent<T>() : nullptr;
}
}  // namespace

void Secret::Describe(TypeBuilder<Secret>& b) {
  b.Field("inputCode", &Secret::inputCode)
      .Field("btOk", &Secret::btOk)
      .Field("btCancel", &Secret::btCancel)
      .Field("code", &Secret::code)
      .Field("webString", &Secret::webString)
      .Field("webCode", &Secret::webCode)
      .Field("webReward", &Secret::webReward)
      .Field("secret", &Secret::secret)
      .Field("freeGift", &Secret::freeGift)
      .Static("codeGift", &codeGift)
      .OnReset([] { claims_.clear(); });
  // The debug and bonus codes are left out of reports on purpose.
  b.Method("CheckOpenSecret", &Secret::CheckOpenSecret)
      .Method("CheckCode", &Secret::CheckCode)
      .Method("CloseSecret", &Secret::CloseSecret)
      .Method("OpenYoutubeLink", &Secret::OpenYoutubeLink);
}

std::string Secret::ServiceAddress() {
  return GameConfig::Get("codeServiceUrl", "https://www.motoviagame.com");
}

void Secret::Start() {
  // A claim sent from an earlier scene pays here if it is confirmed while this one lives.
  for (const std::shared_ptr<Claim>& claim : claims_) StartRoutine(AwaitClaim(claim));
}

// A code configured as empty switches its branch off, since CheckCode tests for empty before it
// compares; otherwise pressing OK on an empty input would match it.
void Secret::Awake() {
  codeDebug = GameConfig::Get("codeDebug", "708415");
  code50k = GameConfig::Get("code50k", "391827");
  codeGift = GameConfig::Get("codeGift", "5827");
}

// The first four taps only count. The fifth starts the fetch and asks for the popup, then leaves
// the wiring to a later call, because SetSecret can do nothing until popupSecretInstance is there.
void Secret::CheckOpenSecret() {
  if (++secret < kTapsToOpen) return;
  StartRoutine(GetWebString());
  if (PopupManager* popups = Popups()) popups->CreatePopupSecret("secret");
  CallLater(kWireDelay, &Secret::CallSetSecret);
  secret = 0;
}

void Secret::SetSecret(const std::string& subject) {
  PopupManager* popups = Popups();
  GameObject* popup = popups ? popups->popupSecretInstance.Get() : nullptr;
  if (!popup) {
    Debug::Log("Secret: no code popup is open");
    return;
  }
  // Set before the check for an already wired popup, so a "gift" call still changes what CheckCode
  // accepts when the buttons were bound earlier.
  if (subject == "gift") freeGift = true;
  // Binding the same popup again would add second listeners, and one press of OK would then run
  // CheckCode twice.
  if (wiredPopup_.Get() == popup) return;
  wiredPopup_ = popup;
  inputCode = Under<InputField>(*popup, "inputCode");
  btOk = Under<Button>(*popup, "btOk");
  btCancel = Under<Button>(*popup, "btCancel");
  // The listeners carry a Ref and test it at the press, so a button that outlives this object does
  // nothing instead of calling through a dangling this.
  const Ref<Secret> self(this);
  if (Button* ok = btOk.Get())
    ok->onClick.AddListener([self] {
      if (Secret* s = self.Get()) s->CheckCode();
    });
  if (Button* cancel = btCancel.Get())
    cancel->onClick.AddListener([self] {
      if (Secret* s = self.Get()) s->CloseSecret();
    });
  if (!inputCode || !btOk || !btCancel)
    Debug::Log("Secret: the code popup lacks inputCode, btOk or btCancel");
}

// Writes to the popup that SetSecret wired last; without one, or without its "txtMsg" label, the
// message is dropped.
void Secret::SetMessage(const std::string& message) {
  GameObject* popup = wiredPopup_.Get();
  Label* label = popup ? Under<Label>(*popup, "txtMsg") : nullptr;
  if (label) label->text = message;
}

void Secret::CheckCode() {
  // While the site is asked, the answer decides: another press must not ask again.
  if (waiting_ != Waiting::Nothing && waitingPopup_.Get() &&
      waitingPopup_.Get() == wiredPopup_.Get())
    return;
  waiting_ = Waiting::Nothing;
  code = inputCode ? inputCode->text : std::string();
  if (freeGift) {
    if (codeGift.empty() || code != codeGift) return Finish("CÓDIGO INVÁLIDO", false);
    if (HasUsedCode(code)) return Finish("CÓDIGO JÁ USADO", false);
    DataManager::ChangeMoney(kGiftMoney);
    DataManager::cristal += kGiftCristals;
    DataManager::listCodes.push_back(code);
    DataManager::SaveGame(false);
    return Finish("GANHOU $ 2000 + 7 CRISTAIS!", true);
  }
  if (!codeDebug.empty() && code == codeDebug) {
    if (Settings* settings = Settings::Live()) {
      settings->debug = !settings->debug;
      return Finish(std::string("DEBUG=") + (settings->debug ? "True" : "False"), true);
    }
  }
  if (!code50k.empty() && code == code50k) {
    DataManager::ChangeMoney(kBonusMoney);
    return Finish("GANHOU $ 50000", true);
  }
  CheckWebCode();
}

void Secret::CheckWebCode() {
  if (webCode) {
    if (code != *webCode) return Finish("CÓDIGO INVÁLIDO", false);
    if (HasUsedCode(code) || IsUsedCode(webString.value_or("")) || webCodeTaken_)
      return Finish("CÓDIGO JÁ USADO", false);
    return StartClaim();
  }
  // No web code yet: the site has not answered, or could not be asked. The code typed may
  // be today's, so it is not called invalid before the site has had its say.
  if (reading_ > 0) return Wait(Waiting::Read);
  if (!readFailure_.empty()) {
    StartRoutine(GetWebString());
    return Wait(Waiting::Read);
  }
  Finish("CÓDIGO INVÁLIDO", false);
}

void Secret::StartClaim() {
  // A claim of this code still out (from a popup since closed, or an earlier garage) is
  // waited for instead of sending a second one.
  std::shared_ptr<Claim> out;
  for (const std::shared_ptr<Claim>& claim : claims_)
    if (claim->code == code) out = claim;
  StartRoutine(out ? AwaitClaim(out) : SendWriteCodeOrder());
  Wait(Waiting::Claim);
}

// OK stays interactable while the site is asked, so a second press (or Return) lands on it
// and is ignored there instead of moving on to Cancel; it is only dimmed (it is opaque).
void Secret::Wait(Waiting what) {
  waiting_ = what;
  waitingPopup_ = wiredPopup_;
  SetMessage(kWaitingText);
  ShowWaiting(true);
}

void Secret::ShowWaiting(bool on) {
  if (Button* ok = btOk.Get())
    if (Image* image = ok->gameObject().GetComponent<Image>())
      image->color.a = on ? kWaitingAlpha : 1;
  if (InputField* field = inputCode.Get()) field->interactable = !on;
}

bool Secret::EndWait(Waiting what) {
  GameObject* popup = waitingPopup_.Get();
  const bool shown = waiting_ == what && popup && popup == wiredPopup_.Get();
  if (waiting_ == what) {
    waiting_ = Waiting::Nothing;
    waitingPopup_.Reset();
  }
  if (!shown) return false;
  ShowWaiting(false);
  return true;
}

void Secret::Finish(const std::string& message, bool success) {
  SetMessage(message);
  if (!success) return;
  if (Button* ok = btOk.Get()) Destroy(ok->gameObject());
  if (Button* cancel = btCancel.Get()) Destroy(cancel->gameObject());
  CallLater(kCloseDelay, &Secret::CloseSecret);
}

void Secret::CloseSecret() {
  if (PopupManager* popups = Popups()) popups->ClosePopupSecret();
}

Routine Secret::GetWebString() {
  const int r = Random::Range(1, 999);
  const std::string url = HttpUrl(ServiceAddress(), "/android-codes-return",
                                  {{"game", kGame}, {"rand", std::to_string(r)}});
  const std::shared_ptr<const HttpReply> reply = Http().Get(url);
  ++reading_;
  while (!reply->done) co_await WaitFrame();
  --reading_;
  if (reply->ok) {
    readFailure_.clear();
    SetWebData(reply->body);
  } else {
    Debug::Log("Secret: the code service: " + reply->error);
    if (!webCode) readFailure_ = FailureText(*reply);
  }
  if (reading_ > 0 || !EndWait(Waiting::Read)) co_return;
  if (webCode || readFailure_.empty())
    CheckWebCode();
  else
    Finish(readFailure_, false);
}

Routine Secret::SendWriteCodeOrder() {
  auto claim = std::make_shared<Claim>();
  claim->code = code;
  claim->reward = webReward;
  claim->reply = Http().Get(HttpUrl(ServiceAddress(), "/android-codes",
                                    {{"game", kGame}, {"write", "1"}, {"code", code}}));
  claims_.push_back(claim);
  return AwaitClaim(std::move(claim));
}

Routine Secret::AwaitClaim(std::shared_ptr<Claim> claim) {
  while (!claim->reply->done) co_await WaitFrame();
  if (!claim->settled) Settle(*claim);
  if (claim->reply->status == 409 && webCode == claim->code) webCodeTaken_ = true;
  if (code == claim->code && EndWait(Waiting::Claim)) Finish(claim->message, claim->won);
}

void Secret::Settle(Claim& claim) {
  claim.settled = true;
  std::erase_if(claims_, [&](const std::shared_ptr<Claim>& c) { return c.get() == &claim; });
  const HttpReply& reply = *claim.reply;
  // Only the site's 200 says this claim won the code; anything else pays nothing.
  if (reply.ok && reply.status == 200) {
    Debug::Log("write OK");
    if (HasUsedCode(claim.code)) {
      Debug::Log("Secret: the site confirmed a code this game was already paid for");
      claim.message = "CÓDIGO JÁ USADO";
      return;
    }
    DataManager::ChangeMoney(claim.reward);
    DataManager::listCodes.push_back(claim.code);
    DataManager::SaveGame(false);
    claim.message = "GANHOU $ " + FloatToText(claim.reward);
    claim.won = true;
    return;
  }
  Debug::Log("write FAILED");
  Debug::Log("Secret: the claim was not confirmed: " +
             (reply.error.empty() ? "HTTP " + std::to_string(reply.status) : reply.error));
  switch (reply.status) {
    case 409:
      claim.message = "CÓDIGO JÁ USADO";
      break;
    case 400:
    case 404:
      claim.message = "CÓDIGO INVÁLIDO";
      break;
    default:
      claim.message = FailureText(reply);
  }
}

void Secret::SetWebData(const std::optional<std::string>& str) {
  if (!str) {
    Debug::Log("str=");
    return;
  }
  // The whole answer is logged unless it is far longer than any code.
  Debug::Log("str=" + (str->size() <= kMostLoggedAnswer
                           ? *str
                           : str->substr(0, kMostLoggedAnswer) + "... (" +
                                 std::to_string(str->size()) + " bytes)"));
  if (webString) return;
  const std::string answer = Trimmed(*str);
  const std::vector<std::string> fields = Fields(answer);
  float reward = 0;
  bool valid = fields.size() >= 2 && !fields[0].empty();
  if (valid) {
    const std::string& text = fields[1];
    auto [end, ec] = FromChars(text.data(), text.data() + text.size(), reward);
    valid = !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
            std::isfinite(reward) && reward > 0 && reward <= kMostWebReward;
  }
  if (!valid) {
    Debug::Log(
        "Secret: the code service's answer is not \"CODE.REWARD\" with a reward from "
        "above 0 to 100000; no web code today");
    return;
  }
  webString = answer;
  webCode = fields[0];
  webReward = reward;
}

// Only the number of fields counts, not what the third one says: "ABC.500." is used too. The empty
// text CheckCode passes when there is no answer has one field and is not used.
bool Secret::IsUsedCode(const std::string& stringToCheck) {
  return Fields(stringToCheck).size() >= 3;
}

// The match is exact, including upper and lower case.
bool Secret::HasUsedCode(const std::string& codeToCheck) {
  const auto& codes = DataManager::listCodes;
  return std::find(codes.begin(), codes.end(), codeToCheck) != codes.end();
}

void Secret::OpenYoutubeLink() {
  OpenUrl(GameConfig::Get("youtubeUrl", "https://www.youtube.com/@motoviagame"));
}

}  // namespace motovia
