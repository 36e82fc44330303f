// The level catalogue, class-wide: the current mode and level, the per-level tables every
// race reads, the length of the current race, best scores and the unlocking rules. The same
// class drives the level selection screen (its instance side).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Button;
class PageSwiper;

class LevelManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<LevelManager>& b);

  // Kept for the whole run; scene changes leave them alone.
  static inline int gameMode = 1;  // 1 easy, 2 time, 3 travel
  static inline int level = 1;
  static inline int levelPage = 1;
  static inline int allLevels = 70;
  static inline int itemsPerPage = 10;
  static inline bool levelsSet = false;
  static inline std::vector<float> levelsDistance;
  static inline std::vector<float> levelsTime;
  static inline std::vector<int> levelsItemMoney;
  static inline std::vector<int> levelsWays;     // 1 one-way, 2 two-way
  static inline std::vector<int> levelsTraffic;  // class 1 to 4
  static inline float levelDistance = 0;
  static inline float pctCompleted = 0;
  static inline bool debug = false;

  // --- the level selection screen, per scene ---
  Ref<GameObject> levelHolder;  // scene: holds the pages; one screen wide
  TemplateRef levelIcon;        // scene: the level button, carrying a BtLevel
  TemplateRef btIcon;           // levelIcon, once the screen starts
  Ref<Button> btNext;
  Ref<Button> btPrev;
  std::vector<Ref<Button>> btMode;  // modes 1 to 3; each with a label "txtMode" + number
  Ref<GameObject> txtModeDescr;     // the mode's description, a label with a key
  Ref<GameObject> thisCanvas;
  Vector2 iconSpacing{24, 24};
  Vector2 panelDimensions{0, 0};  // size of the holder, one page
  Vector2 iconDimensions{0, 0};   // size of a level button
  int currentLevelCount = 0;
  Ref<PageSwiper> psClass;

  void Start() override;
  void ChangeGameMode(int mode);
  void ClickBtNext();
  void ClickBtPrev();
  void UpdateBtNext();
  void UpdateBtPrev();
  bool IsFirstPage() const;
  bool IsLastPage() const;
  void UpdateModeInterface();
  void SetPanelsIcons();
  void LoadPanels(int numberOfPanels);
  void SetUpGrid(GameObject& panel);
  void LoadIcons(int numberOfIcons, GameObject& parentObject, int panelNumber);

  static void SetLevels();
  static void SetLevelsDistance();
  static void SetLevelsTime();
  static void SetLevelsWays();
  static void SetLevelsTraffic();
  static void SetLevelsItems();
  static void SetLevelDistance();
  // The length in metres of a race of that level in that mode (travel mode runs ten times
  // the level's length); 0 for a level the tables do not hold. Changes nothing.
  static float RaceDistance(int lvl, int mode);
  static int GetSavedScore(int level, int mode);
  static void SaveLevel(int level);
  static bool IsModeUnlocked(int mode);
  static bool IsLevelUnlocked(int level, int mode);
  static void UpdateCurrentPage(int lvl);
  static void GoToLevel(int lvl);
  static std::string ScoreKey(int level, int mode);
  // The share of the current mode's levels already finished, in whole per cent, into
  // pctCompleted; the level screen asks for it when it opens.
  static void SetPctCompleted();

  // Members of the level screen's object that read only class-wide state.
  float GetLevelsUnlocked(int mode) const;
  int GetLastLevelUnlocked(int mode) const;

 private:
  static int CountFinishedLevels(int mode);
  // What a level button bound in scene data calls.
  void GoToLevelFromButton(int lvl) { GoToLevel(lvl); }
  Routine LoadLevelPage();
  // Rounded share of a mode's levels already won, in per cent.
  int ModePercent(int mode) const;
};

}  // namespace motovia
