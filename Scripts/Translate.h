// The translation dictionary and the label component that uses it. The dictionary holds
// the texts of the current language (0 English, 1 Portuguese) by key, read from that
// language's file (lang/en.json, lang/pt.json beside the scenes); it is filled once per
// language at scene start and answers lookups with the placeholders filled in. A key the
// language lacks shows its English text; a language file that cannot be read leaves the
// game in English. On a label object, the component gives the label its key's text on the
// label's first frame.
#pragma once

#include <filesystem>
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
  // Where the language files are; empty for the scenes folder's lang/. Read at the first
  // fill of a run.
  static inline std::filesystem::path folder;
  // The day's reward for "{$}", asked of the daily reward once it is in; none gives 0.
  static inline float (*dailyRewardSource)() = nullptr;

  // --- per label ---
  std::string id;  // the label's key; empty leaves the label alone
  // Shows the text in capitals, so a row of buttons reads alike whatever case its texts are
  // stored in; the stored text itself is unchanged.
  bool upperCase = false;

  // The text in capitals: ASCII letters and the accented Latin letters Portuguese writes
  // (two-byte UTF-8, U+00E0 to U+00FE but the division sign); everything else as it is.
  static std::string UpperCase(std::string text);

  // Fills dic for the live settings' language unless it is filled already.
  static void SetDic();
  static void ResetDic();
  // The text of id with the placeholders replaced. A key the dictionary does not hold gives
  // its English text, and a key no language holds gives the key itself; either is logged
  // once a run, by name.
  static std::string GetTranslation(const std::string& id);
  // Whether the dictionary or the English texts hold id.
  static bool Has(const std::string& id);
  // One of the five texts built from other entries (no placeholders replaced); empty for
  // any other key.
  static std::string GetLongText(const std::string& id);
  // A save notice's text ("saveNoRoom", "saveReadOnly", "saveInUse", "saveFailed") in the
  // live settings' language, read even before a scene has filled the dictionary; English for
  // a key the language lacks, the key itself (and a log line) for one no language has.
  static std::string GetNoticeText(const std::string& id);

  // Gives obj (a label) the key: adds the component if it has none and shows the text at
  // once, so a label made during a frame is never drawn blank.
  static void Apply(GameObject& obj, const std::string& key);

  // Gives every shown label under root not yet translated its text now: a popup
  // shows its content in the middle of a frame, and the content must not be drawn with
  // the template's own words first.
  static void TranslateUnder(GameObject& root);

  // A label of a scene or a template just built shows its key's text at once, so the frame
  // that draws it first does not show the template's own words; its start translates it
  // again, for a key set in between.
  void Awake() override;
  void Start() override;
  // Sets every label kind on this object to the text of id.
  void TranslateText();

 private:
  bool translated_ = false;  // a label takes its key's text once
};

}  // namespace motovia
