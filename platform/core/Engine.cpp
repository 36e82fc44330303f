#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
Engine* g_current = nullptr;
// Generations are unique over the whole program (see ObjectId).
uint32_t g_nextGeneration = 1;
// The list is built on first use, so a maker can be added during static initialization whatever
// the order of the source files.
std::vector<void (*)(Engine&)>& ServiceMakers() {
  static std::vector<void (*)(Engine&)> makers;
  return makers;
}
}  // namespace

namespace detail {
double GameTimeNow() { return Time::time; }
double RealTimeNow() { return Time::unscaledTime; }
uint64_t FrameNow() { return Time::frameCount; }
}  // namespace detail

void Debug::Log(std::string_view line) {
  if (g_current)
    g_current->Log(line);
  else
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// The parameter is already moved from when library_ is built, so library_ reads options_. This
// relies on options_ being declared before library_ in the class.
Engine::Engine(EngineOptions options) : options_(std::move(options)), library_(options_.scenesDir) {
  TypeRegistry::Global();  // fixes the program-start values of class-wide fields
  previous_ = g_current;
  g_current = this;
  // Points at the vector itself and not its data, so it stays right when NewId makes the vector
  // grow. Both globals are set before the makers run, so a maker can already use Current().
  detail::liveGenerations = &generations_;
  for (auto* maker : ServiceMakers()) maker(*this);
}

Engine::~Engine() {
  // Everything goes, kept objects too, with OnDestroy as at a scene change.
  for (GameObject* root : std::vector<GameObject*>(roots_)) Destroy(*root);
  FinishDestroys();
  for (RunningRoutine& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // Later services may lean on earlier ones (the interface reads the input): last goes first.
  // The table is emptied before each goes, so a going service never finds one gone before.
  while (!services_.empty()) {
    serviceTable_.clear();
    services_.pop_back();
  }
  g_current = previous_;
  detail::liveGenerations = previous_ ? &previous_->generations_ : nullptr;
}

// Needs a live engine. The assert is gone in builds with NDEBUG, so code that may run without an
// engine has to ask HasCurrent first.
Engine& Engine::Current() {
  assert(g_current && "no engine");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// Reuses the slot freed last, or grows slots_ and generations_ together so that one index fits
// both. The generation is new each time: if slot 4 held generation 9 and is handed out again as
// {4, 12}, a handle with 9 no longer matches. The slot stays empty, with its generation unchanged
// at 0, until CreateObject fills it.
ObjectId Engine::NewId() {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    generations_.push_back(0);
  }
  return {index, g_nextGeneration++};
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  const ObjectId id = NewId();
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *object;
  o.id_ = id;
  slots_[id.index] = std::move(object);
  generations_[id.index] = id.generation;
  ++liveCount_;
  roots_.push_back(&o);
  OnTreeChanged();
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

GameObject* Engine::Instantiate(const std::string& templateName, Vector3 position,
                                Vector3 eulerAngles, Transform* parent) {
  GameObject* object = library_.BuildTemplate(*this, templateName, parent);
  if (!object) {
    Log("Instantiate: no template named \"" + templateName + "\"");
    return nullptr;
  }
  // Placed before AwakenTree, so Awake and OnEnable already see the final local position and
  // rotation. Start comes later, from StartPending.
  object->transform().SetLocalPosition(position);
  object->transform().SetLocalEulerAngles(eulerAngles);
  AwakenTree(*object);
  return object;
}

GameObject* Engine::InstantiateAsPlaced(const std::string& templateName, Transform* parent) {
  GameObject* object = library_.BuildTemplate(*this, templateName, parent);
  if (!object) {
    Log("Instantiate: no template named \"" + templateName + "\"");
    return nullptr;
  }
  AwakenTree(*object);
  return object;
}

// Only marks the tree and queues its top object, because DestroyNow walks down to the children
// itself. A second call on the object, or on a child already marked, does nothing.
void Engine::Destroy(GameObject& object) {
  if (object.destroying_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroying_ = true;
    for (Transform* child : o.transform().children()) mark(child->gameObject());
  };
  mark(object);
  toDestroy_.push_back(&object);
}

void Engine::KeepAcrossScenes(GameObject& object) {
  // The flag goes on the root because SwapScene looks at roots only; the whole tree around the
  // object is therefore kept.
  object.transform().root().gameObject().keptAcrossScenes_ = true;
}

GameObject* Engine::FindObject(std::string_view name) const {
  const size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    // A path: its first name is a root.
    const std::string_view first = name.substr(0, slash);
    // Several roots may share the first name, so a failed lookup under one moves on to the next.
    // For "UI/Menu/Play" the root is "UI" and "Menu/Play" is looked up below it. There is no fall
    // back to a plain name search, so a slash in the argument always means a path.
    for (GameObject* root : roots_) {
      if (root->name() != first || !root->activeInHierarchy()) continue;
      Transform* t = root->transform().Find(name.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  std::function<GameObject*(GameObject&)> search = [&](GameObject& o) -> GameObject* {
    // An inactive object hides its whole subtree from the search.
    if (!o.activeInHierarchy()) return nullptr;
    if (o.name() == name) return &o;
    for (Transform* child : o.transform().children())
      if (GameObject* found = search(child->gameObject())) return found;
    return nullptr;
  };
  for (GameObject* root : roots_)
    if (GameObject* found = search(*root)) return found;
  return nullptr;
}

void Engine::OnComponentAttached(GameObject& object, Component& component) {
  OnTreeChanged();
  if (auto* collider = dynamic_cast<BoxCollider*>(&component)) RegisterCollider(*collider);
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  behaviours_.push_back(behaviour);
  pendingStart_.push_back(behaviour);
  // Trees being built by the loader are awoken as a whole once their references resolve.
  if (!library_.building() && object.activeInHierarchy()) Awaken(*behaviour);
}

void Engine::Awaken(Behaviour& b) {
  if (b.awoken_) return;
  // Set before the call, so an Awake that leads back here does not run twice.
  b.awoken_ = true;
  b.Awake();
  // Checked after Awake, which may have disabled the behaviour or deactivated its object. A
  // disabled behaviour still gets Awake, but no OnEnable until it is enabled.
  if (b.enabled && b.gameObject().activeInHierarchy()) NotifyEnabled(b, true);
}

void Engine::NotifyEnabled(Behaviour& b, bool on) {
  // Dropping repeats keeps OnEnable and OnDisable strictly alternating, so callers such as
  // OnActiveChanged and DestroyNow need not know what was last reported.
  if (b.enabledNotified_ == on) return;
  b.enabledNotified_ = on;
  if (on)
    b.OnEnable();
  else
    b.OnDisable();
}

void Engine::ForEachBehaviour(GameObject& root, const std::function<void(Behaviour&)>& fn) {
  // Copy first: a callback may add components or children.
  std::vector<Behaviour*> list;
  root.GetComponentsInChildren<Behaviour>(list, true);
  for (Behaviour* b : list) fn(*b);
}

void Engine::AwakenTree(GameObject& root) {
  std::vector<Behaviour*> list;
  root.GetComponentsInChildren<Behaviour>(list, false);
  for (Behaviour* b : list)
    if (b->gameObject().activeInHierarchy()) Awaken(*b);
}

void Engine::OnActiveChanged(GameObject& object, bool wasActive) {
  OnTreeChanged();
  if (library_.building()) return;  // the finished tree is awoken as a whole
  const bool now = object.activeInHierarchy();
  if (now == wasActive) return;
  std::vector<Behaviour*> list;
  object.GetComponentsInChildren<Behaviour>(list, true);
  for (Behaviour* b : list) {
    if (now && b->gameObject().activeInHierarchy()) {
      if (!b->awoken_)
        Awaken(*b);
      else if (b->enabled)
        NotifyEnabled(*b, true);
    } else if (!now) {
      NotifyEnabled(*b, false);
    }
  }
  // Routines do not outlive their object's activity.
  if (!now) StopRoutines(nullptr, &object);
}

void Engine::OnParentChanged(GameObject& object, Transform* oldParent) {
  OnTreeChanged();
  const bool wasRoot = oldParent == nullptr;
  const bool isRoot = object.transform().parent() == nullptr;
  if (wasRoot && !isRoot) std::erase(roots_, &object);
  if (!wasRoot && isRoot) roots_.push_back(&object);
  const bool was = object.activeInHierarchy();
  object.RefreshActiveInHierarchy();
  OnActiveChanged(object, was);
}

void Engine::SetBehaviourEnabled(Behaviour& b, bool on) {
  if (b.enabled == on) return;
  b.enabled = on;
  // On an inactive object only the flag changes; OnActiveChanged and Awaken read it once the
  // object becomes active.
  if (!b.gameObject().activeInHierarchy()) return;
  if (on && !b.awoken_)
    Awaken(b);
  else
    NotifyEnabled(b, on);
}

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(const std::string& name) {
  pendingScene_ = name;
  sceneRequestFrame_ = frames_;
}

bool Engine::LoadSceneNow(const std::string& name, std::string* why) {
  pendingScene_ = name;
  return SwapScene(why);
}

bool Engine::SwapScene(std::string* why) {
  const std::string name = *pendingScene_;
  pendingScene_.reset();
  for (GameObject* root : std::vector<GameObject*>(roots_))
    if (!root->keptAcrossScenes_) Destroy(*root);
  FinishDestroys();
  // What a scene set for itself (its fog and light) goes with it: the next one starts from
  // the defaults and sets its own.
  TypeRegistry::Global().ResetSceneStates();
  sceneName_ = name;
  std::vector<GameObject*> built;
  const bool ok = library_.BuildScene(*this, name, built, why);
  if (!ok) Log("Scene \"" + name + "\" could not be loaded");
  for (GameObject* root : built) AwakenTree(*root);
  return ok;
}

// ---------------------------------------------------------------- the frame

void Engine::Step(float unscaledDeltaTime) {
  ++frames_;
  ++Time::frameCount;
  Time::unscaledDeltaTime = unscaledDeltaTime;
  Time::deltaTime = unscaledDeltaTime * Time::timeScale;
  Time::unscaledTime += unscaledDeltaTime;
  Time::time += Time::deltaTime;

  // 1
  for (ServiceSlot& s : services_) s.service->BeginFrame();
  // 2, 3
  StartPending();
  UpdateBehaviours();
  // 4
  RunTimedCalls();
  RunRoutines();
  // 5
  contacts_.Run(Time::deltaTime);
  // 6
  FinishDestroys();
  // A scene asked for in this frame waits for the next one: this frame is drawn first.
  if (pendingScene_ && frames_ > sceneRequestFrame_) SwapScene();
  for (ServiceSlot& s : services_) s.service->EndFrame(unscaledDeltaTime);
  // 7
  if (onFrameEnd) onFrameEnd();
}

void Engine::StartPending() {
  // Behaviours added by a Start wait for the next frame's step 2. The two lists trade
  // places each frame and keep their room, so a frame allocates nothing here.
  std::vector<Behaviour*>& pending = startBatch_;
  pending.swap(pendingStart_);
  for (size_t i = 0; i < pending.size(); ++i) {
    Behaviour* b = pending[i];
    if (!b) continue;
    if (b->gameObject().destroying()) continue;
    if (!b->awoken_ || !b->isActiveAndEnabled()) {
      pendingStart_.push_back(b);
      continue;
    }
    b->started_ = true;
    b->Start();
  }
  pending.clear();
}

void Engine::UpdateBehaviours() {
  // Behaviours created during this loop are not started yet, so they wait a frame.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabled && b->gameObject().activeInHierarchy()) b->Update();
  }
}

// A negative interval means the call runs once. Outside the timed calls there is no frame limit,
// so a call scheduled in Update with no delay still runs in step 4 of that frame.
void Engine::ScheduleCall(Behaviour& owner, float delay, float interval, CallKey key,
                          std::function<void()> fn) {
  // A call made from a timed call waits at least for the next frame, so a call that
  // schedules itself with no delay cannot spin within one frame.
  const uint64_t notBefore = inTimedCalls_ ? frames_ + 1 : 0;
  calls_.push_back({&owner, owner.gameObject().id(), key, std::move(fn),
                    Time::time + static_cast<double>(delay), interval, callSeq_++, notBefore});
}

// A null key cancels all calls of the owner. They are only flagged, because this may be reached
// from inside a timed call while RunTimedCalls is going through calls_; that pass erases them at
// its end.
void Engine::CancelCalls(const Behaviour& owner, const CallKey* key) {
  for (TimedCall& c : calls_)
    if (c.owner == &owner && (!key || c.key == *key)) c.cancelled = true;
}

bool Engine::HasCall(const Behaviour& owner, const CallKey& key) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const TimedCall& c) {
    return !c.cancelled && c.owner == &owner && c.key == key;
  });
}

void Engine::RunTimedCalls() {
  inTimedCalls_ = true;
  ++callsPass_;
  const double now = Time::time;
  // Only calls due now can run in this frame: those made while it runs wait for the next
  // one, and no call's due time ever comes earlier. Each pick looks at these alone.
  dueCalls_.clear();
  for (size_t i = 0; i < calls_.size(); ++i) {
    TimedCall& c = calls_[i];
    c.runsThisFrame = 0;
    if (!c.cancelled && c.due <= now && c.notBeforeFrame <= frames_) dueCalls_.push_back(i);
  }
  for (;;) {
    // The earliest due call; calls are few, so a scan beats keeping a heap in order.
    TimedCall* next = nullptr;
    for (const size_t i : dueCalls_) {
      TimedCall& c = calls_[i];
      if (c.cancelled || c.due > now || c.notBeforeFrame > frames_) continue;
      if (!next || c.due < next->due || (c.due == next->due && c.seq < next->seq)) next = &c;
    }
    if (!next) break;
    // The call may cancel itself or add calls, which can move the list: it is run from a
    // local, moved out rather than copied (a copy would allocate), and put back by its
    // place, which only the erase after the loop changes.
    const size_t place = static_cast<size_t>(next - calls_.data());
    std::function<void()> fn = std::move(next->fn);
    if (next->interval < 0) {
      next->cancelled = true;
    } else {
      const double was = next->due;
      next->due += next->interval;
      bool wait = next->interval <= 0 || next->due <= was;
      if (!wait && ++next->runsThisFrame >= kMaxCatchUpsPerFrame && next->due <= now) {
        next->due += (std::floor((now - next->due) / next->interval) + 1) * next->interval;
        wait = next->due <= now;
      }
      // A call of no interval, or one whose interval no longer moves a clock this far on,
      // waits for the next frame rather than spinning in this one.
      if (wait) next->notBeforeFrame = frames_ + 1;
      next->seq = callSeq_++;
    }
    fn();
    calls_[place].fn = std::move(fn);
  }
  std::erase_if(calls_, [](const TimedCall& c) { return c.cancelled; });
  inTimedCalls_ = false;
}

// The engine takes over the coroutine handle; an empty routine gives 0. One that finishes before
// its first wait is never listed, yet its id is still returned.
RoutineId Engine::StartRoutine(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  RunningRoutine r{nextRoutineId_++, &owner, owner.gameObject().id(), h};
  // Runs at once up to its first wait.
  if (!ResumeRoutine(r)) return r.id;
  routines_.push_back(r);
  return r.id;
}

// Saves and restores the running state around the resume, because a routine may start another one,
// which runs nested inside it. A stop request is acted on only after control comes back, since
// destroying a coroutine that is executing is undefined.
bool Engine::ResumeRoutine(RunningRoutine& r) {
  r.handle.promise().wait = {};
  const RoutineId outer = runningRoutine_;
  const bool outerStop = stopRunning_;
  Behaviour* outerOwner = runningOwner_;
  runningRoutine_ = r.id;
  runningOwner_ = r.owner;
  stopRunning_ = false;
  r.handle.resume();
  const bool stop = stopRunning_;
  runningRoutine_ = outer;
  runningOwner_ = outerOwner;
  stopRunning_ = outerStop;
  if (r.handle.done() || stop) {
    r.handle.destroy();
    r.handle = {};
    return false;
  }
  return true;
}

void Engine::StopRoutine(RoutineId id) {
  // A routine cannot be torn down while it runs: it ends when it next waits.
  if (id == runningRoutine_) stopRunning_ = true;
  for (RunningRoutine& r : routines_)
    if (r.id == id && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
}

void Engine::StopRoutines(const Behaviour* owner, const GameObject* object) {
  // Covers a routine in its first run, which StartRoutine has not yet put in routines_.
  if (runningRoutine_ != 0 && runningOwner_ &&
      ((owner && runningOwner_ == owner) ||
       (object && runningOwner_->gameObject().transform().IsChildOf(object->transform()))))
    stopRunning_ = true;
  for (RunningRoutine& r : routines_) {
    if (!r.handle) continue;
    const bool match = (owner && r.owner == owner) ||
                       (object && r.owner->gameObject().transform().IsChildOf(object->transform()));
    // The routine being resumed is only flagged, and ResumeRoutine destroys it. Others are
    // destroyed here and leave an entry with an empty handle, which RunRoutines erases.
    if (match && r.id == runningRoutine_) {
      stopRunning_ = true;
    } else if (match) {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void Engine::RunRoutines() {
  const size_t count = routines_.size();  // routines started now wait for their own waits
  for (size_t i = 0; i < count; ++i) {
    RunningRoutine& r = routines_[i];
    if (!r.handle) continue;
    const RoutineWait& w = r.handle.promise().wait;
    bool due = false;
    switch (w.kind) {
      case RoutineWait::Kind::None:
        due = true;
        break;
      case RoutineWait::Kind::Frame:
        due = frames_ > w.frame;
        break;
      case RoutineWait::Kind::GameSeconds:
        due = Time::time >= w.until;
        break;
      case RoutineWait::Kind::RealSeconds:
        due = Time::unscaledTime >= w.until;
        break;
    }
    if (!due) continue;
    RunningRoutine copy = r;  // resuming may start routines and grow the list
    const bool alive = ResumeRoutine(copy);
    // Written back by index, since the reference r may be dangling after the resume.
    routines_[i].handle = alive ? copy.handle : Routine::Handle{};
  }
  std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// ---------------------------------------------------------------- destroying

void Engine::FinishDestroys() {
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!toDestroy_.empty()) {
    std::vector<GameObject*> batch;
    // Swapped out because an OnDestroy may add to toDestroy_ while the batch is being worked
    // through.
    batch.swap(toDestroy_);
    for (GameObject* o : batch) DestroyNow(*o);
  }
  if (behavioursDirty_) {
    std::erase(behaviours_, nullptr);
    std::erase(pendingStart_, nullptr);
    behavioursDirty_ = false;
  }
}

void Engine::DestroyNow(GameObject& object) {
  // Children first, so a parent's OnDestroy still finds itself whole but its children gone.
  while (object.transform().childCount() > 0)
    DestroyNow(object.transform().GetChild(object.transform().childCount() - 1).gameObject());

  for (const auto& c : object.components_) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      if (b->awoken_) {
        NotifyEnabled(*b, false);
        b->OnDestroy();
      }
      CancelCalls(*b, nullptr);
      StopRoutines(b, nullptr);
      std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
      std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
      behavioursDirty_ = true;
    }
    if (auto* collider = dynamic_cast<BoxCollider*>(c.get())) UnregisterCollider(*collider);
  }
  for (ServiceSlot& s : services_) s.service->OnObjectDestroyed(object);
  Transform* parent = object.transform().parent();
  if (parent)
    std::erase(parent->children_, &object.transform());
  else
    std::erase(roots_, &object);
  std::erase(toDestroy_, &object);
  OnTreeChanged();
  const uint32_t index = object.id_.index;
  generations_[index] = 0;
  freeSlots_.push_back(index);
  --liveCount_;
  slots_[index].reset();
}

// ---------------------------------------------------------------- services

void Engine::RegisterCollider(BoxCollider& c) { contacts_.Add(c); }
void Engine::UnregisterCollider(BoxCollider& c) { contacts_.Remove(c); }

void Engine::AddServiceMaker(void (*maker)(Engine&)) { ServiceMakers().push_back(maker); }

EngineService* Engine::FindService(std::type_index key) const {
  // Asked for many times a frame (every key the game reads): the names' addresses match
  // for a type of this program, and comparing them is far cheaper than comparing types,
  // which compares the names' text whenever the types differ.
  const char* name = key.name();
  for (const ServiceSlot& s : services_)
    if (s.key.name() == name) return s.service.get();
  for (const ServiceSlot& s : services_)
    if (s.key == key) return s.service.get();
  return nullptr;
}

size_t Engine::NewServicePlace() {
  static size_t next = 0;
  return next++;
}

size_t Engine::NewFindPlace() {
  static size_t next = 0;
  return next++;
}

EngineService* Engine::RememberService(size_t place, std::type_index key) const {
  EngineService* s = FindService(key);
  if (!s) return nullptr;
  if (place >= serviceTable_.size()) serviceTable_.resize(place + 1, nullptr);
  serviceTable_[place] = s;
  return s;
}

void Engine::SetService(std::type_index key, std::unique_ptr<EngineService> service) {
  assert(service);
  serviceTable_.clear();
  for (ServiceSlot& s : services_)
    if (s.key == key) {
      s.service = std::move(service);
      return;
    }
  services_.push_back({key, std::move(service)});
}

void Engine::SetScreenSize(int width, int height) {
  options_.screenWidth = width;
  options_.screenHeight = height;
}

void Engine::Log(std::string_view line) {
  // At 2000 lines the oldest goes before the new one is added: after 2001 lines, 2000 are kept and
  // logDropped_ is 1.
  if (log_.size() >= kLogTail) {
    log_.pop_front();
    ++logDropped_;
  }
  log_.emplace_back(line);
  if (options_.echoLog) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// ---------------------------------------------------------------- game-facing calls

GameObject* Instantiate(const std::string& templateName, Vector3 position, Vector3 eulerAngles,
                        Transform* parent) {
  return Engine::Current().Instantiate(templateName, position, eulerAngles, parent);
}
GameObject* InstantiateAsPlaced(const TemplateRef& t, Transform* parent) {
  return Engine::Current().InstantiateAsPlaced(t.name, parent);
}
void Destroy(GameObject& object) { Engine::Current().Destroy(object); }
void KeepAcrossScenes(GameObject& object) { Engine::Current().KeepAcrossScenes(object); }
GameObject* FindObject(std::string_view name) { return Engine::Current().FindObject(name); }
void LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
const std::string& ActiveSceneName() { return Engine::Current().activeSceneName(); }

}  // namespace motovia
