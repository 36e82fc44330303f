// The engine's own state, in one object that the app or a test creates. Game code reaches
// the current engine through the free functions at the end of this file.
//
// Frame order (Step):
//   1 input is taken in; pointer events reach the user-interface element under the pointer
//   2 Start of every behaviour that has not started yet, in creation order
//   3 Update of every active behaviour, in creation order
//   4 timed calls that are due, in due order; then routines that are due
//   5 contacts: trigger-enter events for pairs whose boxes began to touch along the frame's
//     motion (each box swept from where it was at the last step), earliest first
//   6 destroys, then a scene change asked for in an earlier frame
//   7 drawing (through the frame observer; nothing when headless)
#pragma once

#include <cassert>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Collider.h"
#include "platform/core/EngineService.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneData.h"

namespace motovia {

struct EngineOptions {
  std::filesystem::path scenesDir;  // holds NAME.json scenes and templates/
  bool echoLog = false;             // print status lines to stderr as they come
  int screenWidth = 1280;
  int screenHeight = 720;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the game's calls reach; the most recently created live one.
  static Engine& Current();
  static bool HasCurrent();

  // --- frames ---
  // Runs one frame of the given real duration (scaled by Time::timeScale for game time).
  void Step(float unscaledDeltaTime);
  uint64_t frames() const { return frames_; }
  // While step 4's timed calls run, a number that names this frame's run of them; 0
  // otherwise. Nothing is updated or drawn in between, so calls that ask the same
  // question of a still world (who is around each car) can share what they work out.
  uint64_t timedCallsPass() const { return inTimedCalls_ ? callsPass_ : 0; }
  // Called after step 6 of every frame, e.g. to draw; the runner's reports hook here too.
  std::function<void()> onFrameEnd;

  // --- objects ---
  // A new empty object, active, under parent (or a root). Nothing to awaken yet.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A fresh copy of a template, its behaviours awoken at once; null (and a log line) when
  // no template has that name.
  GameObject* Instantiate(const std::string& templateName, Vector3 position = {},
                          Vector3 eulerAngles = {}, Transform* parent = nullptr);
  // The same, keeping the local position and rotation that the template gives its root.
  GameObject* InstantiateAsPlaced(const std::string& templateName, Transform* parent);
  // Marks the object and its children; they go at the end of this frame.
  void Destroy(GameObject& object);
  void KeepAcrossScenes(GameObject& object);
  // The first active object of that name (or root-down path), depth first over the roots.
  GameObject* FindObject(std::string_view name) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t liveObjectCount() const { return liveCount_; }
  // The first component of type T depth first over the roots, on an active object unless
  // includeInactive. Some ask every frame (is the controls page listening?), and a race
  // holds hundreds of objects: the answer is kept until an object, a component, a parent,
  // an order among siblings or an object's activity changes.
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    KeptFind& kept = KeptFindAt(FindPlace<T>() * 2 + (includeInactive ? 1 : 0));
    if (kept.version != treeVersion_) {
      T* found = nullptr;
      for (GameObject* root : roots_)
        if ((found = root->GetComponentInChildren<T>(includeInactive))) break;
      kept = {treeVersion_, found};
    }
    return static_cast<T*>(kept.found);
  }

  // --- scenes ---
  // The scene is swapped at step 6 of the next frame, so the frame that asks for it is still
  // drawn, with whatever the request put up over the old scene (the loading overlay); the
  // new scene's objects start in the frame after the swap. Asked between frames, the swap
  // comes in the next frame. A later request replaces an earlier one and waits its own frame.
  // Every swap puts the class-wide fields described as scene statics (the fog and the
  // ambient light) back to their defaults before the new scene is built.
  void LoadScene(const std::string& name);
  // Swaps now; used before the first frame. False when the scene could not be read, with
  // the reason (naming the file) in *why when asked for.
  bool LoadSceneNow(const std::string& name, std::string* why = nullptr);
  const std::string& activeSceneName() const { return sceneName_; }
  SceneLibrary& library() { return library_; }
  // The player asked to leave the game: the run ends after the frame that asked.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- services ---
  // Every new engine runs these first, in the order added (the app adds the input state,
  // the user interface and the null sound device); add them before the first engine.
  static void AddServiceMaker(void (*maker)(Engine&));
  // The service kept under type Key (the type it is asked for by, e.g. AudioDevice); it
  // lives as long as the engine, or until replaced.
  template <class Key>
  Key& service() const {
    // Asked for many times a frame (every key read): each key type has a place in a small
    // table, filled at the first ask and emptied when a service is added or replaced.
    const size_t place = ServicePlace<Key>();
    EngineService* s = place < serviceTable_.size() ? serviceTable_[place] : nullptr;
    if (!s) s = RememberService(place, typeid(Key));
    assert(s && "no such service: was it added by a service maker?");
    return static_cast<Key&>(*s);
  }
  template <class Key>
  bool hasService() const {
    return FindService(typeid(Key)) != nullptr;
  }
  // Adds a service under Key, or replaces the one kept there (in its place in the frame).
  template <class Key>
  void SetService(std::unique_ptr<std::type_identity_t<Key>> s) {
    static_assert(std::is_base_of_v<EngineService, Key>);
    SetService(typeid(Key), std::move(s));
  }
  const EngineOptions& options() const { return options_; }
  void SetScreenSize(int width, int height);

  // --- status lines ---
  void Log(std::string_view line);
  // The status lines so far, oldest first: the last kLogTail of them, and how many earlier
  // ones were dropped to keep it so (a run of many hours would otherwise hold every line).
  static constexpr size_t kLogTail = 2000;
  const std::deque<std::string>& logLines() const { return log_; }
  uint64_t droppedLogLines() const { return logDropped_; }

  // --- used by components of the engine ---
  void RegisterCollider(BoxCollider& collider);
  void UnregisterCollider(BoxCollider& collider);
  // A repeating call that is further behind than this within one frame (a frame far longer
  // than its interval) skips the rest of the missed calls, keeping its phase.
  static constexpr int kMaxCatchUpsPerFrame = 300;
  void ScheduleCall(Behaviour& owner, float delay, float interval, CallKey key,
                    std::function<void()> fn);
  void CancelCalls(const Behaviour& owner, const CallKey* key);
  bool HasCall(const Behaviour& owner, const CallKey& key) const;
  RoutineId StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Behaviour* owner, const GameObject* object);
  void OnComponentAttached(GameObject& object, Component& component);
  void OnActiveChanged(GameObject& object, bool wasActive);
  void OnParentChanged(GameObject& object, Transform* oldParent);
  // Something that FindComponent's answer rests on changed: siblings reordered, say.
  void OnTreeChanged() { ++treeVersion_; }
  void SetBehaviourEnabled(Behaviour& behaviour, bool on);
  // Awakens the behaviours of a freshly built tree (depth first, in creation order).
  void AwakenTree(GameObject& root);
  ObjectId NewId();

 private:
  struct TimedCall {
    Behaviour* owner;
    ObjectId ownerId;
    CallKey key;
    std::function<void()> fn;
    double due;
    float interval;  // < 0: once
    uint64_t seq;    // ties of due time run in order of scheduling
    uint64_t notBeforeFrame;
    bool cancelled = false;
    int runsThisFrame = 0;  // how far a repeating call has caught up in this frame's step 4
  };
  struct RunningRoutine {
    RoutineId id;
    Behaviour* owner;
    ObjectId ownerId;
    Routine::Handle handle;
  };

  void StartPending();
  void UpdateBehaviours();
  void RunTimedCalls();
  void RunRoutines();
  bool ResumeRoutine(RunningRoutine& routine);  // false when it has finished
  void FinishDestroys();
  void DestroyNow(GameObject& object);
  bool SwapScene(std::string* why = nullptr);
  void Awaken(Behaviour& behaviour);
  void NotifyEnabled(Behaviour& behaviour, bool on);
  void ForEachBehaviour(GameObject& root, const std::function<void(Behaviour&)>& fn);
  EngineService* FindService(std::type_index key) const;
  void SetService(std::type_index key, std::unique_ptr<EngineService> s);
  static size_t NewServicePlace();
  template <class Key>
  static size_t ServicePlace() {
    static const size_t place = NewServicePlace();
    return place;
  }
  EngineService* RememberService(size_t place, std::type_index key) const;
  struct KeptFind {
    uint64_t version = 0;  // the tree's version it was found in; 0 for never
    void* found = nullptr;
  };
  static size_t NewFindPlace();
  template <class T>
  static size_t FindPlace() {
    static const size_t place = NewFindPlace();
    return place;
  }
  KeptFind& KeptFindAt(size_t place) const {
    if (place >= keptFinds_.size()) keptFinds_.resize(place + 1);
    return keptFinds_[place];
  }

  EngineOptions options_;
  Engine* previous_ = nullptr;
  SceneLibrary library_;
  struct ServiceSlot {
    std::type_index key;
    std::unique_ptr<EngineService> service;
  };
  std::vector<ServiceSlot> services_;                 // frame order
  mutable std::vector<EngineService*> serviceTable_;  // by ServicePlace; null: not yet asked
  ContactSystem contacts_;

  // Slots own the objects; generations_ is what handles check.
  std::vector<std::unique_ptr<GameObject>> slots_;
  std::vector<uint32_t> generations_;
  std::vector<uint32_t> freeSlots_;
  size_t liveCount_ = 0;
  std::vector<GameObject*> roots_;
  // Moves on whenever objects, components, parents, sibling order or activity change.
  uint64_t treeVersion_ = 1;
  mutable std::vector<KeptFind> keptFinds_;  // by FindPlace, for and without inactive ones

  std::vector<Behaviour*> behaviours_;    // creation order; nulls compacted in step 6
  std::vector<Behaviour*> pendingStart_;  // creation order
  std::vector<Behaviour*> startBatch_;    // those being started in this frame's step 2
  std::vector<GameObject*> toDestroy_;
  bool behavioursDirty_ = false;

  std::vector<TimedCall> calls_;
  std::vector<size_t> dueCalls_;  // places in calls_ of those due in this frame's step 4
  uint64_t callSeq_ = 0;
  bool inTimedCalls_ = false;
  uint64_t callsPass_ = 0;
  std::vector<RunningRoutine> routines_;
  RoutineId nextRoutineId_ = 1;
  RoutineId runningRoutine_ = 0;  // the routine being resumed, if any
  Behaviour* runningOwner_ = nullptr;
  bool stopRunning_ = false;  // it asked to be stopped while it ran

  std::optional<std::string> pendingScene_;
  uint64_t sceneRequestFrame_ = 0;  // the frame in which pendingScene_ was asked for
  std::string sceneName_;
  bool quitRequested_ = false;
  uint64_t frames_ = 0;
  std::deque<std::string> log_;
  uint64_t logDropped_ = 0;
};

// --- the calls game code makes, on the current engine ---
GameObject* Instantiate(const std::string& templateName, Vector3 position = {},
                        Vector3 eulerAngles = {}, Transform* parent = nullptr);
inline GameObject* Instantiate(const TemplateRef& t, Vector3 position = {},
                               Vector3 eulerAngles = {}, Transform* parent = nullptr) {
  return Instantiate(t.name, position, eulerAngles, parent);
}
GameObject* InstantiateAsPlaced(const TemplateRef& t, Transform* parent);
void Destroy(GameObject& object);
void KeepAcrossScenes(GameObject& object);
GameObject* FindObject(std::string_view name);
template <class T>
T* FindComponent(bool includeInactive = false) {
  return Engine::Current().FindComponent<T>(includeInactive);
}
void LoadScene(const std::string& name);
const std::string& ActiveSceneName();

}  // namespace motovia
