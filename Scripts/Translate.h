// The translation dictionary and the label component that uses it. The dictionary holds
// the texts of the current language (0 English, 1 Portuguese) by key; it is filled once
// per language at scene start and answers lookups with the placeholders filled in. On a
// label object, the component gives the label its key's text on the label's first frame.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Settings;

class Translate : public Behaviour {
 public:
  static void Describe(TypeBuilder<Translate>& b);

  // --- class-wide; kept for the whole run, emptied only by ResetDic ---
  static inline std::unordered_map<std::string, std::string> dic;
  static inline bool set = false;  // dic holds the texts of the current language
  static inline Ref<Settings> settingsClass;
  // The day's reward for "{$}", asked of the daily reward once it is in; none gives 0.
  static inline float (*dailyRewardSource)() = nullptr;

  // --- per label ---
  std::string id;  // the label's key; empty leaves the label alone

  // Fills dic for the live settings' language unless it is filled already.
  static void SetDic();
  static void ResetDic();
  // The text of id with the placeholders replaced; a key the dictionary does not hold
  // gives the key itself (and a log line naming it).
  static std::string GetTranslation(const std::string& id);
  // One of the five texts built from other entries (no placeholders replaced); empty for
  // any other key.
  static std::string GetLongText(const std::string& id);
  // How many texts each language has, the composite ones included.
  static constexpr int kKeys = 142;
  // A notice's text that is kept apart from the dictionary (the save notices: "saveNoRoom",
  // "saveReadOnly", "saveInUse", "saveFailed"; "tiltUnavailable", "quitAsk", "quitYes"),
  // in the live settings' language; the key
  // itself, and a log line, for any other key.
  static std::string GetNoticeText(const std::string& id);

  // Gives obj (a label) the key: adds the component if it has none and shows the text at
  // once, so a label made during a frame is never drawn blank.
  static void Apply(GameObject& obj, const std::string& key);

  // Gives every shown label under root not yet translated its text now: a popup
  // shows its content in the middle of a frame, and the content must not be drawn with
  // the template's own words first.
  static void TranslateUnder(GameObject& root);

  void Start() override;
  // Sets every label kind on this object to the text of id.
  void TranslateText();

 private:
  bool translated_ = false;  // a label takes its key's text once
};

}  // namespace motovia
