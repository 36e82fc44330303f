// The game's texts by key, one file a language in the scenes' lang/ folder (en.json,
// pt.json: one JSON object of key and text), read once a run; the lookup fills in the level,
// the continue prices, the completion, the day's reward and the advertisement bonus.
#include "Scripts/Translate.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/Settings.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/core/SceneData.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {

using Texts = std::unordered_map<std::string, std::string>;

// Our files hold some 8 kB; anything far larger is not one of them.
constexpr std::uintmax_t kMaxLanguageFileBytes = 256 * 1024;

// Keys whose texts GetLongText assembles from other entries. They stay out of kTexts because
// SetDic has to store them after the entries they quote. A key added here also needs a branch in
// GetLongText, or it is stored as an empty text.
constexpr const char* kComposite[] = {"txtStats", "txtFinishStats", "txtFinishStatsNoItem",
                                      "txtCredits", "txtDailyReward"};

// Each language's texts as read, once a run: 0 English, 1 Portuguese.
std::array<std::optional<Texts>, 2> g_read;
// Keys whose lack has been logged: each is told once a run.
std::unordered_set<std::string> g_told;

const char* FileName(int lang) { return lang == 0 ? "en.json" : "pt.json"; }
const char* LanguageName(int lang) { return lang == 0 ? "English" : "Portuguese"; }

std::filesystem::path Folder() {
  if (!Translate::folder.empty()) return Translate::folder;
  if (Engine::HasCurrent()) return Engine::Current().options().scenesDir / "lang";
  return {};
}

// The games-site sentence names the site of its language's audience, which is configuration.
std::string WithSite(std::string text, int lang) {
  const std::string_view mark = "{gamesSite}";
  const size_t at = text.find(mark);
  if (at != std::string::npos)
    text.replace(at, mark.size(), GameConfig::Get(lang == 0 ? "gamesSiteEn" : "gamesSitePt"));
  return text;
}

// One language's file; empty, with a line that says why, when it cannot be used. Entries that
// are not texts, or are empty, are left out and named, so that a label never shows nothing.
Texts ReadLanguage(int lang) {
  const std::filesystem::path file = Folder() / FileName(lang);
  Texts texts;
  std::optional<Json> data = ReadJsonFile(file, nullptr, kMaxLanguageFileBytes);
  if (data && !data->is_object()) {
    Debug::Log(file.string() + ": not a JSON object of key and text; not read");
    data.reset();
  }
  if (!data) {
    Debug::Log(std::string("Translate: the ") + LanguageName(lang) + " texts cannot be read" +
               (lang == 0 ? "; labels keep their own words" : "; the English ones are shown"));
    return texts;
  }
  for (const auto& [key, value] : data->items()) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
      Debug::Log(file.string() + ": \"" + key + "\" is not a text; left out");
      continue;
    }
    texts.emplace(key, WithSite(value.get<std::string>(), lang));
  }
  return texts;
}

const Texts& TextsOf(int lang) {
  const int at = lang == 0 ? 0 : 1;
  if (!g_read[at]) g_read[at] = ReadLanguage(at);
  return *g_read[at];
}

const std::string* FindIn(const Texts& texts, const std::string& key) {
  const auto it = texts.find(key);
  return it == texts.end() ? nullptr : &it->second;
}

// The entry as the dictionary holds it, else its English one; null when neither has it. A
// miss is logged once a run, by key.
const std::string* Lookup(const std::string& key) {
  if (const std::string* text = FindIn(Translate::dic, key)) return text;
  const std::string* english = FindIn(TextsOf(0), key);
  if (g_told.insert(key).second)
    Debug::Log(english
                   ? "Translate: no text for key \"" + key + "\" in this language; shown in English"
                   : "Translate: no text for key \"" + key + "\"");
  return english;
}

// The entry as stored, without placeholders; empty when missing.
const std::string& Stored(const std::string& key) {
  static const std::string none;
  const std::string* text = Lookup(key);
  return text ? *text : none;
}

// Replaces in place and resumes the search behind the inserted text, so a replacement that
// contains the pattern is not replaced again without end. For "LEVEL {level}" and "12" the match
// is at 6, seven characters become two, and the next search starts at 8, the end of the text. The
// pattern must not be empty: it would match at every position and the loop would not finish.
void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Ends every text with a newline, the last one included. A key missing from dic leaves a blank
// line, so the lines after it keep their place.
std::string Lines(std::initializer_list<const char*> keys) {
  std::string text;
  for (const char* key : keys) text += Stored(key) + "\n";
  return text;
}

}  // namespace

void Translate::Describe(TypeBuilder<Translate>& b) {
  b.Field("id", &Translate::id)
      .Field("upperCase", &Translate::upperCase)
      .Static("set", &set)
      .OnReset([] {
        dic.clear();
        settingsClass.Reset();
        dailyRewardSource = nullptr;
        for (auto& texts : g_read) texts.reset();
        g_told.clear();
      })
      .Method("TranslateText", &Translate::TranslateText);
}

void Translate::SetDic() {
  Settings* settings = Settings::Live();
  settingsClass = settings;
  if (set) return;
  // Without a settings record the game speaks its default language.
  const int lang = settings ? settings->lang : 1;
  const Texts& chosen = TextsOf(lang);
  // A language whose file cannot be used speaks English, told once when it was read.
  const Texts& texts = chosen.empty() ? TextsOf(0) : chosen;
  dic.reserve(texts.size() + std::size(kComposite));
  for (const auto& [key, text] : texts) dic.try_emplace(key, text);
  if (!texts.empty())
    for (const char* key : kComposite) dic.try_emplace(key, GetLongText(key));
  set = true;
}

// Both go together: with set still true, SetDic would return early and leave dic empty. Until the
// next SetDic, TranslateText leaves labels as they are and GetTranslation answers with the key.
// The reward source stays in place.
void Translate::ResetDic() {
  dic.clear();
  set = false;
}

std::string Translate::GetTranslation(const std::string& id) {
  const std::string* stored = Lookup(id);
  if (!stored) return id;
  std::string text = *stored;
  if (text.find('{') == std::string::npos) return text;
  ReplaceAll(text, "{level}", std::to_string(LevelManager::level));
  ReplaceAll(text, "{cristal}", "1");
  ReplaceAll(text, "{cristals}", "2");
  ReplaceAll(text, "{completed}", FloatToText(LevelManager::pctCompleted));
  ReplaceAll(text, "{$}", FloatToText(dailyRewardSource ? dailyRewardSource() : 0.0f));
  ReplaceAll(text, "{bonus}", "$ " + FloatToText(Game::GetBonusReward()));
  return text;
}

bool Translate::Has(const std::string& id) { return FindIn(dic, id) || FindIn(TextsOf(0), id); }

std::string Translate::GetNoticeText(const std::string& id) {
  // Read from the language's texts, not the dictionary: a save can fail before a scene has
  // filled it.
  const Settings* settings = Settings::Live();
  const int lang = settings && settings->lang == 0 ? 0 : 1;
  if (const std::string* text = FindIn(TextsOf(lang), id)) return *text;
  if (const std::string* text = FindIn(TextsOf(0), id)) return *text;
  if (g_told.insert(id).second) Debug::Log("Translate: no notice text for key \"" + id + "\"");
  return id;
}

std::string Translate::GetLongText(const std::string& id) {
  if (id == "txtStats")
    return Lines({"raceFinishes", "distanceTraveled", "timeRacing", "falls", "moneyEarned",
                  "moneySpent", "bikesUnlocked", "closeOvertakes", "wheeling", "topspeed"});
  if (id == "txtFinishStats")
    return Lines(
        {"distanceTraveled", "level", "closeOvertakes", "wheeling", "topspeed", "items", "total"});
  if (id == "txtFinishStatsNoItem")
    return Lines({"distanceTraveled", "level", "closeOvertakes", "wheeling", "topspeed", "total"});
  if (id == "txtCredits")
    return Stored("graphicsProgrammingMusic") + "\n" + Stored("velmaro") + "\n\n" +
           Stored("thanks") + "\n" + Stored("txtThanks") + "\n\n" + Stored("txtTavrin");
  if (id == "txtDailyReward") return Stored("dailyReward") + "\n" + Stored("dailyRewardDescr");
  return {};
}

std::string Translate::UpperCase(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') {
      text[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // U+00E0..U+00FE are 0xC3 0xA0..0xBE; their capitals lie 0x20 lower.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
        text[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return text;
}

// The key has to be set before TranslateText, which reads it. That call does not look at
// translated_, so a label already showing "start" can be switched to "finish". It also marks the
// label, so a Start that comes later does not write the text again.
void Translate::Apply(GameObject& obj, const std::string& key) {
  Translate* translate = obj.GetComponent<Translate>();
  if (!translate) translate = obj.AddComponent<Translate>();
  translate->id = key;
  translate->TranslateText();
}

// Skips labels already marked, so a repeated call does not overwrite what other code has written
// to them since. The mark is never cleared: after a change of language such labels get their new
// text only through TranslateText or Apply.
void Translate::TranslateUnder(GameObject& root) {
  std::vector<Translate*> labels;
  root.GetComponentsInChildren<Translate>(labels);
  for (Translate* label : labels)
    if (!label->translated_) label->TranslateText();
}

void Translate::Awake() {
  if (id.empty() || !set) return;
  Label* label = gameObject().GetComponent<Label>();
  if (label && Has(id)) label->text = upperCase ? UpperCase(GetTranslation(id)) : GetTranslation(id);
}

// Apply or TranslateUnder may have come first; the flag then keeps the first frame from undoing a
// later change to the label.
void Translate::Start() {
  if (!translated_) TranslateText();
}

void Translate::TranslateText() {
  if (id.empty() || !set) return;
  translated_ = true;
  // Plain, rich-text and 3D text are all one label kind here.
  Label* label = gameObject().GetComponent<Label>();
  const std::string text = upperCase ? UpperCase(GetTranslation(id)) : GetTranslation(id);
  // A key no language knows keeps the label's own words, if it has any.
  if (label && (Has(id) || label->text.empty())) label->text = text;
}

}  // namespace motovia
