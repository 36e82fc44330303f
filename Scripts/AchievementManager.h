// The achievements manager, on the kept scene object "AchievementManager": the list of the
// 28 achievements (from its template), their progress, the queue of unlock notifications
// shown one at a time under the scene's "Canvas", and the rows of the achievement list.
// Progress is stored in DataManager::dicAchiev as it grows and reaches the save file with
// the next save.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;

class AchievementManager : public Behaviour {
 public:
  struct Achievement {
    std::string icon;         // picture name
    std::string display;      // translation key of the name
    std::string description;  // translation key of the description
    std::string ID;
    int current = 0;  // never above goal
    int goal = 1;
    bool unlocked = false;
  };

  static void Describe(TypeBuilder<AchievementManager>& b);

  // Kept for the whole run: the live manager.
  static inline Ref<AchievementManager> achievementManagerInstance;
  std::vector<Achievement> achievements;  // display order, from the template
  std::vector<Achievement> achievList;    // unlocked, notification not shown yet
  bool isShowingTic = false;
  Ref<GameObject> achievementUnlockedNotif;
  TemplateRef achievPopup;     // the notification
  TemplateRef achievementObj;  // a row of the list

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Adds progress to one achievement; unlocks it at its goal. An ID the list does not
  // hold is logged and skipped.
  void AddAchievementProgress(const std::string& ID, int value);
  // The stored entry of achID for the field word type ("current" or "unlocked"); 0 if absent.
  static int GetAchievementData(const std::string& type, const std::string& achID);
  static void SetAchievementData(const std::string& type, const std::string& achID, int value);
  void LoadAchievementData();
  void SaveAchievementData(const std::string& achID);

  void CheckShowTic();
  void ShowUnlockedTic(const Achievement& achievement);
  void DestroyAchievementUnlockedNotif();

  // Destroys parent's children, then adds one row per achievement under it.
  void PopulateAchievementList(GameObject& parent);

  const Achievement* Find(const std::string& ID) const;

 private:
  Achievement* FindMutable(const std::string& ID);
  // The "Unlocked" animation: the box drops in from above the screen and leaves the same way.
  void AnimateNotification();
  double shownAt_ = 0;  // game time of the notification's appearance
  float restY_ = 0;     // where the template puts the box
};

}  // namespace motovia
