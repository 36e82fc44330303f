// The code popup's logic, on a scene object: five taps on a hidden target open the popup,
// which fetches the day's web code from the game's site; the garage's gift button opens it
// for the one-time gift code. Accepted one-time codes are remembered in listCodes.
//
// The web code pays only once the site has confirmed that this game's claim of it won, so
// one code cannot pay two players (or one player twice). A claim outlives its popup and its
// scene: it is kept class-wide and settled by whichever Secret is alive when it answers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Button;
class InputField;
struct HttpReply;

class Secret : public Behaviour {
 public:
  static void Describe(TypeBuilder<Secret>& b);

  // --- fields, in the game's declaration order ---
  Ref<InputField> inputCode;
  Ref<Button> btOk;
  Ref<Button> btCancel;
  std::string code;                      // the text typed when OK was pressed
  std::string codeDebug;                 // configuration "codeDebug"
  std::string code50k;                   // configuration "code50k"
  std::optional<std::string> webString;  // the service's first valid answer in this life
  std::optional<std::string> webCode;
  float webReward = 0;
  static inline std::string codeGift = "5827";  // configuration "codeGift"
  int secret = 0;
  bool freeGift = false;

  void Awake() override;
  void Start() override;

  void CheckOpenSecret();
  // Wires the code popup that is open now; each popup's buttons are bound once.
  void SetSecret(const std::string& subject);
  void CallSetSecret() { SetSecret("secret"); }
  void CheckCode();
  void CloseSecret();
  Routine GetWebString();
  // Claims the web code typed now at the site; the reward follows the site's confirmation.
  Routine SendWriteCodeOrder();
  // Takes the service's answer "CODE.REWARD[.USED]"; a malformed one is logged and dropped.
  void SetWebData(const std::optional<std::string>& str);
  static bool IsUsedCode(const std::string& stringToCheck);
  static bool HasUsedCode(const std::string& codeToCheck);
  void OpenYoutubeLink();

  // The game's web site, from configuration.
  static std::string ServiceAddress();

  // The popup's texts while the site is asked, and when it cannot be asked.
  static constexpr const char* kWaitingText = "VERIFICANDO...";
  static constexpr const char* kOfflineText = "SEM CONEXÃO";
  static constexpr const char* kLaterText = "TENTE MAIS TARDE";

 private:
  // A claim sent to the site; shared by every routine that waits for it.
  struct Claim {
    std::string code;
    float reward = 0;
    std::shared_ptr<const HttpReply> reply;
    bool settled = false;
    bool won = false;
    std::string message;  // the popup's text for the outcome, once settled
  };
  // Claims sent and not yet settled, in any scene of this run.
  static inline std::vector<std::shared_ptr<Claim>> claims_;

  enum class Waiting { Nothing, Read, Claim };

  Routine AwaitClaim(std::shared_ptr<Claim> claim);
  static void Settle(Claim& claim);
  void CheckWebCode();
  void StartClaim();
  void Wait(Waiting what);
  void ShowWaiting(bool on);
  // Ends a wait of that kind; true when its popup is the one open, to show the outcome.
  bool EndWait(Waiting what);
  void Finish(const std::string& message, bool success);
  void SetMessage(const std::string& message);

  Ref<GameObject> wiredPopup_;  // the code popup whose buttons are bound
  Waiting waiting_ = Waiting::Nothing;
  Ref<GameObject> waitingPopup_;  // the popup that shows the wait; its answer goes there
  int reading_ = 0;               // asks for the site's code still out
  std::string readFailure_;       // the popup's text for the last failed ask, if it failed
  bool webCodeTaken_ = false;     // the site said the web code went to another claim
};

}  // namespace motovia
