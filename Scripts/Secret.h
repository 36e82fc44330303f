// The code popup's logic, on a scene object: five taps on a hidden target open the popup,
// which fetches the day's web code from the game's site; the garage's gift button opens it
// for the one-time gift code. Accepted one-time codes are remembered in listCodes.
#pragma once

#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Button;
class InputField;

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

  void CheckOpenSecret();
  // Wires the code popup that is open now; each popup's buttons are bound once.
  void SetSecret(const std::string& subject);
  void CallSetSecret() { SetSecret("secret"); }
  void CheckCode();
  void CloseSecret();
  Routine GetWebString();
  Routine SendWriteCodeOrder();
  // Takes the service's answer "CODE.REWARD[.USED]"; a malformed one is logged and dropped.
  void SetWebData(const std::optional<std::string>& str);
  static bool IsUsedCode(const std::string& stringToCheck);
  static bool HasUsedCode(const std::string& codeToCheck);
  void OpenYoutubeLink();

  // The game's web site, from configuration.
  static std::string ServiceAddress();

 private:
  Ref<GameObject> wiredPopup_;  // the code popup whose buttons are bound
  void SetMessage(const std::string& message);
};

}  // namespace motovia
