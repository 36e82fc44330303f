// The level catalogue: how long each level is, how much traffic and money it has, and
// which levels and modes a player has opened by winning races. Best scores live in
// DataManager::dicLevels as whole-number texts under keys like "level12_score3".
#include "Scripts/LevelManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Scripts/BtLevel.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PagedGrid.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/CharConv.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {
// A race's points as a whole number, cut towards zero; absurd values saturate rather
// than overflow.
int TruncatePoints(float points) {
  // NaN fails both comparisons below, and casting it to int is undefined, so it is dealt with
  // first.
  if (std::isnan(points)) return 0;
  // As a float this bound rounds up to 2147483648, the first value too big for an int, hence the
  // test for equal as well as greater.
  if (points >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (points <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(points);
}
}  // namespace

void LevelManager::Describe(TypeBuilder<LevelManager>& b) {
  b.Static("gameMode", &gameMode)
      .Static("level", &level)
      .Static("levelPage", &levelPage)
      .Static("allLevels", &allLevels)
      .Static("itemsPerPage", &itemsPerPage)
      .Static("levelsSet", &levelsSet)
      .Static("levelsDistance", &levelsDistance)
      .Static("levelsTime", &levelsTime)
      .Static("levelsItemMoney", &levelsItemMoney)
      .Static("levelsWays", &levelsWays)
      .Static("levelsTraffic", &levelsTraffic)
      .Static("levelDistance", &levelDistance)
      .Static("pctCompleted", &pctCompleted)
      .Static("debug", &debug)
      .Field("levelHolder", &LevelManager::levelHolder)
      .Field("levelIcon", &LevelManager::levelIcon)
      .Field("btIcon", &LevelManager::btIcon)
      .Field("btNext", &LevelManager::btNext)
      .Field("btPrev", &LevelManager::btPrev)
      .Field("btMode", &LevelManager::btMode)
      .Field("txtModeDescr", &LevelManager::txtModeDescr)
      .Field("thisCanvas", &LevelManager::thisCanvas)
      .Field("iconSpacing", &LevelManager::iconSpacing)
      .Field("panelDimensions", &LevelManager::panelDimensions)
      .Field("iconDimensions", &LevelManager::iconDimensions)
      .Field("currentLevelCount", &LevelManager::currentLevelCount)
      .Field("psClass", &LevelManager::psClass);
  // These texts are the names under which the methods are registered and do not follow a rename in
  // C++. GoToLevel is static, so a private member function stands in for it.
  b.Method("GoToLevel", &LevelManager::GoToLevelFromButton)
      .Method("ChangeGameMode", &LevelManager::ChangeGameMode)
      .Method("ClickBtNext", &LevelManager::ClickBtNext)
      .Method("ClickBtPrev", &LevelManager::ClickBtPrev);
}

// ---------------------------------------------------------------- the tables

void LevelManager::SetLevels() {
  // Every scene start asks; the tables are built by the first one only.
  if (levelsSet) return;
  // Each table depends only on allLevels and itemsPerPage, so the five calls may run in any order.
  // A later change to either count has no effect on the tables while levelsSet stays true.
  SetLevelsDistance();
  SetLevelsTime();
  SetLevelsWays();
  SetLevelsTraffic();
  SetLevelsItems();
  levelsSet = true;
  Debug::Log("Levels Set");
}

void LevelManager::SetLevelsDistance() {
  // A negative count would turn into a huge size, so it is raised to 0 and leaves the table empty.
  levelsDistance.assign(std::max(allLevels, 0), 0.0f);
  // Levels count from 1 and the table from 0. Level 1 gets 500, level 2 gets 600, and level 46
  // reaches 5000, where the rest stay.
  for (int n = 1; n <= allLevels; ++n)
    levelsDistance[n - 1] =
        std::clamp(500.0f + 100.0f * static_cast<float>(n - 1), 500.0f, 5000.0f);
}

void LevelManager::SetLevelsTime() { levelsTime.assign(std::max(allLevels, 0), 60.0f); }

void LevelManager::SetLevelsWays() {
  levelsWays.assign(std::max(allLevels, 0), 1);
  for (int n = 1; n <= allLevels; ++n) levelsWays[n - 1] = n % 2 == 1 ? 1 : 2;
}

void LevelManager::SetLevelsTraffic() {
  levelsTraffic.assign(std::max(allLevels, 0), 1);
  for (int n = 1; n <= allLevels; ++n) {
    // The last level of each page of the selection screen is the heavy one.
    const bool lastOfPage = n > 1 && itemsPerPage > 0 && n % itemsPerPage == 0;
    // With ten levels a page, level 10 gets class 3, and 20, 30 and so on get 4. Of the others, 1
    // to 4 and 11 to 14 get class 1, 5 to 9 and 15 to 19 class 2; that pattern goes by tens
    // whatever the page size.
    if (lastOfPage)
      levelsTraffic[n - 1] = n < 20 ? 3 : 4;
    else
      levelsTraffic[n - 1] = n % 10 <= 4 ? 1 : 2;
  }
}

void LevelManager::SetLevelsItems() { levelsItemMoney.assign(std::max(allLevels, 0), 5); }

void LevelManager::SetLevelDistance() {
  // Builds the tables if no scene has done so yet; RaceDistance would otherwise answer 0.
  SetLevels();
  if (levelsDistance.empty()) {
    Debug::Log("SetLevelDistance: there are no levels");
    levelDistance = 0;
    return;
  }
  const int last = static_cast<int>(levelsDistance.size());
  int index = level;
  if (index < 1 || index > last) {
    // Only the local copy is corrected; the class-wide level keeps its value.
    index = std::clamp(index, 1, last);
    Debug::Log("SetLevelDistance: level " + std::to_string(level) + " is out of range; using " +
               std::to_string(index));
  }
  levelDistance = RaceDistance(index, gameMode);
}

float LevelManager::RaceDistance(int lvl, int mode) {
  // Callers may pass any number, so both ends are checked before the index is formed. Level 1
  // gives 500, or 5000 in mode 3.
  if (lvl < 1 || static_cast<std::size_t>(lvl) > levelsDistance.size()) return 0;
  const float distance = levelsDistance[static_cast<std::size_t>(lvl - 1)];
  return mode == 3 ? distance * 10 : distance;  // travel mode: ten times as long
}

// ---------------------------------------------------------------- scores

std::string LevelManager::ScoreKey(int lvl, int mode) {
  // Stored scores are found by this exact text; with another format, those already saved would
  // read as 0.
  return "level" + std::to_string(lvl) + "_score" + std::to_string(mode);
}

int LevelManager::GetSavedScore(int lvl, int mode) {
  const std::string key = ScoreKey(lvl, mode);
  auto it = DataManager::dicLevels.find(key);
  // 0 means "not won" to the unlocking rules, so a missing entry needs no special case there.
  if (it == DataManager::dicLevels.end()) return 0;
  const std::string& text = it->second;
  int score = 0;
  const char* end = text.data() + text.size();
  // Reading must use up the whole text: "12a" stops at the "a", so ptr differs from end and the
  // score counts as damaged.
  auto [ptr, ec] = FromChars(text.data(), end, score);
  if (ec != std::errc() || ptr != end || text.empty()) {
    // Only our own saves write these; a text that is not a whole number is damage.
    Debug::Log("Damaged score \"" + text + "\" of " + key + " reads as 0");
    return 0;
  }
  return score;
}

void LevelManager::SaveLevel(int lvl) {
  // Cut before comparing: 0.9 points become 0, which does not beat the 0 of a missing entry, so
  // nothing is stored and the level stays unfinished.
  const int points = TruncatePoints(Game::totalPoints);
  // The stored score only ever rises. The mode is the current gameMode, so it must still be that
  // of the race when this is called.
  if (points <= GetSavedScore(lvl, gameMode)) return;
  // Written to disk by the race's following save.
  DataManager::dicLevels[ScoreKey(lvl, gameMode)] = std::to_string(points);
}

// ---------------------------------------------------------------- unlocking

bool LevelManager::IsModeUnlocked(int mode) {
  // In debug even a mode number outside 1 to 3 counts as open here; IsLevelUnlocked is stricter
  // about that.
  if (debug) return true;
  switch (mode) {
    case 1:
      return true;
    case 2:
      // Mode 2 opens with a score on level 10 of mode 1, and mode 3 with one on level 10 of mode
      // 2. The 10 is fixed and does not follow itemsPerPage.
      return GetSavedScore(10, 1) != 0;
    case 3:
      return GetSavedScore(10, 2) != 0;
    default:
      return false;
  }
}

bool LevelManager::IsLevelUnlocked(int lvl, int mode) {
  // Only the level just before counts: a won level opens the next one.
  const bool reachable = lvl == 1 || GetSavedScore(lvl - 1, mode) != 0 || debug;
  // Mode 1 needs no lookup. The explicit 2 and 3 keep other numbers closed even when debug makes
  // IsModeUnlocked answer true.
  const bool modeOpen = mode == 1 || ((mode == 2 || mode == 3) && IsModeUnlocked(mode));
  return reachable && modeOpen;
}

int LevelManager::CountFinishedLevels(int mode) {
  int count = 0;
  for (int n = 1; n <= allLevels; ++n)
    if (GetSavedScore(n, mode) != 0) ++count;
  return count;
}

float LevelManager::GetLevelsUnlocked(int mode) const {
  return static_cast<float>(CountFinishedLevels(mode));
}

void LevelManager::SetPctCompleted() {
  // Guards the division below, as ModePercent does for its own.
  if (allLevels <= 0) {
    pctCompleted = 0;
    return;
  }
  const float share =
      static_cast<float>(CountFinishedLevels(gameMode)) / static_cast<float>(allLevels) * 100.0f;
  // 10 finished levels of 70 are 14.29 per cent and give 14; an exact half goes to the even
  // neighbour.
  pctCompleted = static_cast<float>(RoundToEven(share));
}

int LevelManager::GetLastLevelUnlocked(int mode) const {
  // A locked mode still answers with a level that can be shown, which ChangeGameMode stores
  // directly.
  if (!IsModeUnlocked(mode)) return 1;
  int last = 1;
  // The number of entries counts all modes together, so it serves only as an upper limit; numbers
  // without an entry in this mode are skipped.
  const int entries = static_cast<int>(DataManager::dicLevels.size());
  // Later hits replace earlier ones, so the highest open level wins.
  for (int n = 1; n <= entries; ++n)
    if (DataManager::dicLevels.contains(ScoreKey(n, mode)) && IsLevelUnlocked(n, mode)) last = n;
  return last;
}

// ---------------------------------------------------------------- choosing

void LevelManager::UpdateCurrentPage(int lvl) {
  // Without a page size there is one page, and the division below would be by zero.
  if (itemsPerPage <= 0) {
    levelPage = 1;
    return;
  }
  // The last level of a page divides evenly and would land one page too far, so 1 is taken off:
  // level 10 gives 1 + 1 - 1 = 1, level 11 gives 1 + 1 - 0 = 2.
  levelPage = lvl / itemsPerPage + 1 - (lvl % itemsPerPage == 0 ? 1 : 0);
  // The page swiper of the level screen follows this page once it exists.
}

// ---------------------------------------------------------------- the screen

void LevelManager::Start() {
  // Read first because the unlocking rules depend on debug. Without a Settings component the
  // former value stays.
  if (const Settings* settings = FindComponent<Settings>(true)) debug = settings->debug;
  DataManager::LoadGame();
  DataManager::SetLevels();
  // After the load: a save read by this very scene could otherwise bring an old level back.
  if (allLevels > 0 && (level < 1 || level > allLevels)) {
    const int kept = std::clamp(level, 1, allLevels);
    Debug::Log("LevelManager: level " + std::to_string(level) + " does not exist; showing " +
               std::to_string(kept));
    level = kept;
  }
  UpdateCurrentPage(level);
  // The swiper keeps a page number of its own, which has to start out equal to levelPage.
  PageSwiper::currentPage = levelPage;
  // Sets psClass, which UpdateBtNext and the page routine need, so it must come before both.
  SetPanelsIcons();
  StartRoutine(LoadLevelPage());
  UpdateBtNext();
  UpdateBtPrev();
  UpdateModeInterface();
}

Routine LevelManager::LoadLevelPage() {
  // Page 1 needs no move.
  if (levelPage <= 1) co_return;
  co_await WaitSeconds(0.2f);
  // The swiper and levelPage are both read after the wait, so a press of the next or previous
  // button in the meantime is taken into account.
  if (PageSwiper* swiper = psClass.Get()) {
    swiper->ChangePage(levelPage);
    swiper->MoveTo();
  }
}

void LevelManager::SetPanelsIcons() {
  btIcon = levelIcon;
  GameObject* holder = levelHolder.Get();
  if (!holder) {
    Debug::Log("LevelManager: no levelHolder in the scene");
    return;
  }
  // Must precede LoadPanels, which uses the panel width for the pages and the icon size for their
  // grids.
  PagedGrid::Measure(*holder, btIcon, panelDimensions, iconDimensions);
  // 70 levels at ten a page make 7 panels.
  LoadPanels(itemsPerPage > 0 ? allLevels / itemsPerPage : 1);
  psClass = holder->GetComponent<PageSwiper>();
}

void LevelManager::LoadPanels(int numberOfPanels) {
  PagedGrid::LoadPanels(
      levelHolder.Get(), numberOfPanels, panelDimensions.x, [&](GameObject& page, int i) {
        SetUpGrid(page);
        // Pages count from 1 here. The last one takes what currentLevelCount leaves over: with 60
        // levels placed on six pages, the seventh gets 70 - 60 = 10.
        const int count = i == numberOfPanels ? allLevels - currentLevelCount : itemsPerPage;
        LoadIcons(count, page, i - 1);
      });
}

void LevelManager::SetUpGrid(GameObject& panel) {
  // Two rows: ten buttons a page make two rows of five.
  PagedGrid::SetGrid(panel, iconDimensions, iconSpacing, (itemsPerPage + 1) / 2);
}

// Here pages count from 0: panelNumber 2 starts at 2 * 10 + 1 = 21. The number goes into both the
// object's name and its BtLevel.
void LevelManager::LoadIcons(int numberOfIcons, GameObject& parentObject, int panelNumber) {
  // Page panelNumber + 1 holds the levels after the panelNumber pages before it.
  PagedGrid::LoadIcons(btIcon, parentObject, panelNumber * itemsPerPage + 1, numberOfIcons,
                       allLevels, currentLevelCount, [](GameObject& icon, int number) {
                         icon.SetName("btLevel" + std::to_string(number));
                         if (BtLevel* button = icon.GetComponent<BtLevel>()) button->level = number;
                       });
}

bool LevelManager::IsLastPage() const { return PagedGrid::IsLastPage(psClass.Get()); }
bool LevelManager::IsFirstPage() const { return PagedGrid::IsFirstPage(); }

void LevelManager::ClickBtNext() {
  // Asked before the swiper moves, so the answer is about the page being left; this keeps
  // levelPage from running past the last one.
  if (!IsLastPage()) ++levelPage;
  if (PageSwiper* swiper = psClass.Get()) swiper->GoToNextPage();
}

void LevelManager::ClickBtPrev() {
  if (!IsFirstPage()) --levelPage;
  if (PageSwiper* swiper = psClass.Get()) swiper->GoToPrevPage();
}

void LevelManager::UpdateBtNext() { PagedGrid::DimAtEnd(btNext, IsLastPage()); }
void LevelManager::UpdateBtPrev() { PagedGrid::DimAtEnd(btPrev, IsFirstPage()); }

// The same sum as SetPctCompleted, but for a mode of choice and without touching pctCompleted.
int LevelManager::ModePercent(int mode) const {
  if (allLevels <= 0) return 0;
  return RoundToEven(GetLevelsUnlocked(mode) / static_cast<float>(allLevels) * 100.0f);
}

void LevelManager::UpdateModeInterface() {
  const Color current{255.0f / 255.0f, 70.0f / 255.0f, 0, 1};
  // gameMode serves as an index into a list filled by the scene, so its range is checked first; an
  // unset button is passed over.
  if (gameMode >= 1 && gameMode <= static_cast<int>(btMode.size()))
    if (Button* button = btMode[static_cast<std::size_t>(gameMode - 1)].Get())
      if (Image* image = button->gameObject().GetComponent<Image>()) image->color = current;
  pctCompleted = static_cast<float>(ModePercent(gameMode));
  if (GameObject* descr = txtModeDescr.Get()) {
    std::string key = "txtMode" + std::to_string(gameMode);
    const bool locked = !IsModeUnlocked(gameMode);
    // Mode 2 uses "txtMode2", or "txtMode2Locked" while it is closed.
    if (locked) key += "Locked";
    // The component's key is changed along with the text, so the two name the same entry.
    if (Translate* translate = descr->GetComponent<Translate>()) translate->id = key;
    if (Label* label = descr->GetComponent<Label>()) label->text = Translate::GetTranslation(key);
    if (locked) TxtAnimate::FlashText(*descr, 10);
  }
  // A shorter list in the scene ends the loop early, and a button without the named child label is
  // skipped.
  for (int i = 1; i <= 3 && i <= static_cast<int>(btMode.size()); ++i) {
    Button* button = btMode[static_cast<std::size_t>(i - 1)].Get();
    if (!button) continue;
    Transform* child = button->transform().Find("txtMode" + std::to_string(i));
    Label* label = child ? child->gameObject().GetComponent<Label>() : nullptr;
    if (!label) continue;
    label->text = Translate::GetTranslation("mode" + std::to_string(i)) + " (" +
                  std::to_string(ModePercent(i)) + "%)";
  }
}

void LevelManager::ChangeGameMode(int mode) {
  // A locked mode is accepted too: level becomes 1, and the rebuilt screen shows the locked
  // description.
  gameMode = mode;
  level = GetLastLevelUnlocked(mode);
  // The same scene again: the screen is rebuilt for the new mode.
  SceneControl::GoToScene("levels");
}

void LevelManager::GoToLevel(int lvl) {
  // Remembers the page as well as the level; both are class-wide and set before the scene change,
  // so the next scene finds them ready.
  UpdateCurrentPage(lvl);
  level = lvl;
  SceneControl::GoToScene("race");
}

}  // namespace motovia
