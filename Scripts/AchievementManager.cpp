// Achievement progress, unlocks and their notifications. The manager lives for the whole
// run, so a notification queued in one scene shows in the next one's canvas; each shows for
// 4 s of game time, one after another.
#include "Scripts/AchievementManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"

namespace motovia {

using Achievement = AchievementManager::Achievement;

// One record in scene data: { "ID": ..., "goal": ..., "icon": ..., "display": ..., ... }.
template <>
struct FieldCodec<Achievement> {
  // A key that is missing or holds another type leaves the member as it was, so a record may give
  // only part of the data. After a failed ID or goal check the members read so far stay changed,
  // so the caller should not use the record when this returns false.
  static bool Read(Achievement& a, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return false;
    auto text = [&](const char* key, std::string& into) {
      if (j.contains(key) && j[key].is_string()) into = j[key].get<std::string>();
    };
    text("icon", a.icon);
    text("display", a.display);
    text("description", a.description);
    text("ID", a.ID);
    if (j.contains("current") && j["current"].is_number_integer())
      a.current = j["current"].get<int>();
    if (j.contains("goal") && j["goal"].is_number_integer()) a.goal = j["goal"].get<int>();
    if (j.contains("unlocked") && j["unlocked"].is_boolean())
      a.unlocked = j["unlocked"].get<bool>();
    // The ID is the key for lookups and for the stored counts, and LoadAchievementData clamps each
    // count to the range 0 to goal, which a negative goal would turn upside down.
    if (a.ID.empty() || a.goal < 1) {
      ctx.Problem("an achievement needs an ID and a goal of 1 or more");
      return false;
    }
    return true;
  }
  // Uses the same seven keys as Read; a field added to one must be added to the other, or it is
  // lost between writing and reading.
  static Json Write(const Achievement& a) {
    return Json{{"ID", a.ID},
                {"current", a.current},
                {"goal", a.goal},
                {"unlocked", a.unlocked},
                {"icon", a.icon},
                {"display", a.display},
                {"description", a.description}};
  }
};

namespace {
// Used twice: as the delay before the notification is removed and as the end point of its slide
// out. With two different values the box would vanish in mid-slide or wait out of sight.
constexpr float kNotificationSeconds = 4;
constexpr float kSlideSeconds = 0.35f;  // in at the start, out at the end
constexpr float kSlideHeight = 260;     // from just above the top of the layout

// Upper-cases the field word only and leaves the ID as given: type "current" with ID "first_ride"
// gives "first_ride_CURRENT". Loading and saving both build their keys here, so another format
// would no longer find entries stored under this one.
std::string StoredKey(const std::string& type, const std::string& achID) {
  std::string word = type;
  // toupper is undefined for negative char values, hence the step through unsigned char.
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return achID + "_" + word;
}

// Gives null when either the path or the component is missing. The callers test for it, so a
// template may leave out a part.
template <class T>
T* ChildComponent(GameObject& root, const std::string& path) {
  Transform* child = root.transform().Find(path);
  return child ? child->gameObject().GetComponent<T>() : nullptr;
}

// Instantiate is given the manager's world position, so the new object is brought back to the
// origin of its parent here.
void SetLocalZero(GameObject& object) {
  object.transform().SetLocalPosition({0, 0, 0});
  if (Rect* rect = object.GetComponent<Rect>()) rect->anchoredPosition = {0, 0};
}
}  // namespace

void AchievementManager::Describe(TypeBuilder<AchievementManager>& b) {
  b.Field("achievements", &AchievementManager::achievements)
      .Field("achievList", &AchievementManager::achievList)
      .Field("isShowingTic", &AchievementManager::isShowingTic)
      .Field("achievementUnlockedNotif", &AchievementManager::achievementUnlockedNotif)
      .Field("achievPopup", &AchievementManager::achievPopup)
      .Field("achievementObj", &AchievementManager::achievementObj)
      .Static("achievementManagerInstance", &achievementManagerInstance);
}

void AchievementManager::Awake() {
  // The first manager to wake keeps the static. A later copy returns here, before it can claim the
  // static or load anything.
  if (achievementManagerInstance.Get() && achievementManagerInstance.Get() != this) {
    Debug::Log("AchievementManager: one already lives; this copy goes");
    Destroy(gameObject());
    return;
  }
  achievementManagerInstance = this;
  KeepAcrossScenes(gameObject());
  // Made right after the save is loaded: progress reported before the first Start must
  // add to the stored counts, not overwrite them.
  LoadAchievementData();
}

void AchievementManager::Start() {
  // The records and dicAchiev are kept in step, so loading again changes nothing; the
  // preference store is left as it is: the settings it holds are the player's, and a run
  // that ends before its first save would otherwise lose them.
  LoadAchievementData();
}

void AchievementManager::Update() {
  CheckShowTic();
  AnimateNotification();
}

// Works out the height from the notification's age instead of adding to it each frame, so the
// extra call from ShowUnlockedTic does not shift it and a long frame leaves no error behind.
void AchievementManager::AnimateNotification() {
  GameObject* notif = achievementUnlockedNotif.Get();
  Transform* ui = notif ? notif->transform().Find("UI") : nullptr;
  Rect* box = ui ? ui->gameObject().GetComponent<Rect>() : nullptr;
  if (!box) return;
  const float t = static_cast<float>(Time::time - shownAt_);
  const float in = std::clamp(t / kSlideSeconds, 0.0f, 1.0f);
  const float out = std::clamp((kNotificationSeconds - t) / kSlideSeconds, 0.0f, 1.0f);
  // The smaller ramp rules. At t = 0.175 in is 0.5 and out is 1, so eased is 0.25 * 2 = 0.5 and
  // the box sits 130 above its rest. At t = 2 both are 1 and it is at rest; at t = 4 out is 0 and
  // it is 260 up again.
  const float k = std::min(in, out);
  const float eased = k * k * (3 - 2 * k);
  box->anchoredPosition.y = restY_ + (1 - eased) * kSlideHeight;
}

void AchievementManager::OnDestroy() {
  // A copy removed by Awake is not the manager in the static and must not clear it.
  if (achievementManagerInstance.Get() == this) achievementManagerInstance.Reset();
}

// The first match wins if an ID occurs twice. The pointer leads into the vector, so it goes stale
// once achievements is resized.
const Achievement* AchievementManager::Find(const std::string& ID) const {
  for (const Achievement& a : achievements)
    if (a.ID == ID) return &a;
  return nullptr;
}

Achievement* AchievementManager::FindMutable(const std::string& ID) {
  // The cast is well defined because this method is not const, so the records it reaches are not
  // const either.
  return const_cast<Achievement*>(std::as_const(*this).Find(ID));
}

void AchievementManager::AddAchievementProgress(const std::string& ID, int value) {
  Achievement* a = FindMutable(ID);
  if (!a) {
    Debug::Log("AchievementManager: no achievement \"" + ID + "\" in the list; progress skipped");
    return;
  }
  // An unlocked achievement takes no more progress, which keeps its notification from being queued
  // a second time.
  if (a->unlocked) return;
  // Held to the integer range: a huge report must not wrap the count around.
  const int64_t sum = static_cast<int64_t>(a->current) + value;
  a->current = static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // With goal 10 and count 8, a report of 5 gives 13: the count is cut back to 10 and the unlock
  // follows in the same call.
  if (a->current >= a->goal) {
    a->current = a->goal;
    a->unlocked = true;
    // The queue holds a copy, taken once both members are final, so showing it later does not
    // depend on the record.
    achievList.push_back(*a);
    Debug::Log("Unlocked Achievement: " + a->display);
  }
  // Runs for every accepted report, not just for an unlock, so partial progress is stored too.
  SaveAchievementData(ID);
}

int AchievementManager::GetAchievementData(const std::string& type, const std::string& achID) {
  // Looks up with find because operator[] would add an entry, and LoadAchievementData takes an
  // empty map to mean that nothing is stored.
  const auto it = DataManager::dicAchiev.find(StoredKey(type, achID));
  return it == DataManager::dicAchiev.end() ? 0 : it->second;
}

void AchievementManager::SetAchievementData(const std::string& type, const std::string& achID,
                                            int value) {
  DataManager::dicAchiev[StoredKey(type, achID)] = value;
}

void AchievementManager::LoadAchievementData() {
  // With nothing stored, the counts and flags from the template stand. Once the map holds
  // anything, an achievement without entries is set to 0 and locked.
  if (DataManager::dicAchiev.empty()) return;
  for (Achievement& a : achievements) {
    // A damaged save can hold anything; the count stays within 0 and the goal.
    a.current = std::clamp(GetAchievementData("current", a.ID), 0, a.goal);
    // Only a stored 1 unlocks; an absent entry reads as 0.
    a.unlocked = GetAchievementData("unlocked", a.ID) == 1;
  }
}

void AchievementManager::SaveAchievementData(const std::string& achID) {
  const Achievement* a = Find(achID);
  if (!a) return;
  SetAchievementData("current", achID, a->current);
  SetAchievementData("unlocked", achID, a->unlocked ? 1 : 0);
}

// ---------------------------------------------------------------- notifications

void AchievementManager::CheckShowTic() {
  // The entry being shown stays at the front of the queue until its time is up, so without
  // isShowingTic it would be shown again each frame.
  if (achievList.empty() || isShowingTic) return;
  // A scene without a canvas (there is none) keeps the queue for the next one.
  if (!SceneControl::SceneCanvas()) return;
  ShowUnlockedTic(achievList.front());
  isShowingTic = true;
}

// The argument is the front entry of achievList itself, so the queue must not change during this
// call. Even when no notification can be made, the sound plays and the timer runs, so the queue
// still moves on.
void AchievementManager::ShowUnlockedTic(const Achievement& achievement) {
  GameObject* canvas = SceneControl::SceneCanvas();
  GameObject* notif =
      canvas && !achievPopup.empty()
          ? Instantiate(achievPopup, transform().position(), {}, &canvas->transform())
          : nullptr;
  achievementUnlockedNotif = notif;
  if (notif) {
    SetLocalZero(*notif);
    if (Transform* ui = notif->transform().Find("UI")) {
      GameObject& box = ui->gameObject();
      box.SetActive(true);
      // Read from the fresh instance before AnimateNotification moves the box; read later, it
      // would take a height in mid-slide for the place of rest.
      if (Rect* rect = box.GetComponent<Rect>()) restY_ = rect->anchoredPosition.y;
      shownAt_ = Time::time;
      if (Image* icon = ChildComponent<Image>(box, "AchievementIcon"))
        icon->picture = achievement.icon;
      if (Label* name = ChildComponent<Label>(box, "AchievementName"))
        name->text = Translate::GetTranslation(achievement.display);
      if (Label* descr = ChildComponent<Label>(box, "AchievementDescription"))
        descr->text = Translate::GetTranslation(achievement.description);
    }
    if (Animator* animator = notif->GetComponent<Animator>()) animator->SetTrigger("Unlocked");
    // Puts the box above the layout at once, so it does not appear at its place of rest before the
    // slide begins.
    AnimateNotification();
  } else {
    Debug::Log("AchievementManager: no notification template or canvas for " + achievement.ID);
  }
  AudioManager::Play("achievement", 1);
  CallLater(kNotificationSeconds, &AchievementManager::DestroyAchievementUnlockedNotif);
}

void AchievementManager::DestroyAchievementUnlockedNotif() {
  if (GameObject* notif = achievementUnlockedNotif.Get()) Destroy(*notif);
  achievementUnlockedNotif.Reset();
  // The entry leaves the queue before the flag drops; otherwise CheckShowTic would start the same
  // notification again.
  if (!achievList.empty()) achievList.erase(achievList.begin());
  isShowingTic = false;
}

// ---------------------------------------------------------------- the list popup

void AchievementManager::PopulateAchievementList(GameObject& parent) {
  for (Transform* child : parent.transform().children()) Destroy(child->gameObject());
  // Tested after the old rows are gone, so without a template the list ends up empty.
  if (achievementObj.empty()) {
    Debug::Log("AchievementManager: no row template set");
    return;
  }
  for (const Achievement& a : achievements) {
    GameObject* row =
        Instantiate(achievementObj, parent.transform().position(), {}, &parent.transform());
    if (!row) continue;
    row->SetName(a.ID);
    // A locked row keeps the texts and the picture of the row template, which hides what the
    // achievement is.
    if (a.unlocked) {
      if (Label* name = ChildComponent<Label>(*row, "AchievementName"))
        name->text = Translate::GetTranslation(a.display);
      if (Label* descr = ChildComponent<Label>(*row, "AchievementDescription"))
        descr->text = Translate::GetTranslation(a.description);
      if (Image* icon = ChildComponent<Image>(*row, "AchievementIcon")) icon->picture = a.icon;
    }
    // Filled for locked rows as well: 3 of 10 gives a maxValue of 10 and a value of 3.
    if (Slider* bar = ChildComponent<Slider>(*row, "AchievementProgressBar")) {
      bar->maxValue = static_cast<float>(a.goal);
      bar->SetValueWithoutNotify(static_cast<float>(a.current));
    }
  }
}

}  // namespace motovia
