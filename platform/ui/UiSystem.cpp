/*
 * Turns pointer and keyboard input into handler calls on components, and keeps the registered
 * canvases, the text focus and the key focus. BeginFrame hands the frame's input to ProcessInput,
 * which passes pointer events in order to Down, Move or Up; these hit test through TopmostAt,
 * update the hover chain and send to handlers. The objects picked at Down are stored per pointer
 * and decide who later gets the drag, the Up and the click. Handlers may destroy objects while
 * events are being sent, so state is held in Refs, which OnObjectDestroyed also clears. Hit
 * testing walks LayersBottomFirst backwards.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

namespace motovia {

namespace {

bool IsPointerHandler(Component& c) {
  return dynamic_cast<PointerDownHandler*>(&c) || dynamic_cast<PointerUpHandler*>(&c) ||
         dynamic_cast<PointerEnterHandler*>(&c) || dynamic_cast<PointerExitHandler*>(&c) ||
         dynamic_cast<PointerClickHandler*>(&c) || dynamic_cast<DragHandler*>(&c);
}

// An image or label answers by its raycastTarget, but a false one does not end the search: a
// button beside it on the same object still takes the pointer. Whether a Selectable is
// interactable plays no part here.
bool TakesPointers(const GameObject& object) {
  for (const auto& owned : object.components()) {
    Component& c = *owned;
    if (!c.enabled) continue;
    if (const auto* image = dynamic_cast<const Image*>(&c)) {
      if (image->raycastTarget) return true;
    } else if (const auto* label = dynamic_cast<const Label*>(&c)) {
      if (label->raycastTarget && !label->world) return true;
    } else if (IsPointerHandler(c)) {
      return true;
    }
  }
  return false;
}

// The parent within the object's layer: events and hovering stop at a layer's root, so a
// popup's taps never reach the screen it covers.
GameObject* ParentOf(const GameObject& object) {
  if (Canvas::LayerOn(object)) return nullptr;
  Transform* parent = object.transform().parent();
  return parent ? &parent->gameObject() : nullptr;
}

template <class H>
struct Handler {
  // The same component under two types: this one tells whether it is still live, the other
  // receives the event. Neither pointer keeps the component alive.
  Component* component;
  H* handler;
};

// The live handlers of kind H on the object, in component order.
template <class H>
std::vector<Handler<H>> HandlersOn(const GameObject& object) {
  std::vector<Handler<H>> out;
  if (!object.activeInHierarchy()) return out;
  for (const auto& c : object.components())
    if (c->enabled)
      if (H* h = dynamic_cast<H*>(c.get())) out.push_back({c.get(), h});
  return out;
}

// The first object from `from` up its parents with a live handler of kind H.
template <class H>
GameObject* HandlerObjectFrom(GameObject* from) {
  for (GameObject* o = from; o; o = ParentOf(*o))
    if (!HandlersOn<H>(*o).empty()) return o;
  return nullptr;
}

// Sends to every handler of kind H on the object. Each is checked just before its turn:
// an earlier one may have switched it off, or destroyed the object outright.
template <class H, class Fn>
void Send(GameObject* object, Fn&& send) {
  if (!object) return;
  const Ref<GameObject> alive(object);
  // The list is built once, so a handler added by one of these calls waits for the next event. Its
  // raw pointers are read only after the Ref has shown that the object still exists.
  for (const Handler<H>& h : HandlersOn<H>(*object)) {
    if (!alive) return;
    if (h.component->isActiveAndEnabled()) send(*h.handler);
  }
}

bool InChain(const std::vector<Ref<GameObject>>& chain, const GameObject* object) {
  return std::any_of(chain.begin(), chain.end(),
                     [object](const Ref<GameObject>& r) { return r.Get() == object; });
}

// One hit test on one canvas, in canvas units, walking the tree topmost first.
class HitSearch {
 public:
  explicit HitSearch(Vector2 canvasPoint) : point_(canvasPoint) {}

  // Children are tried before the node because they are drawn over it. They are tried even when
  // the point lies outside the node, as a child may reach beyond its parent, unless the node is a
  // viewport.
  GameObject* Visit(GameObject& node, const Placement& place) {
    if (!node.activeInHierarchy()) return nullptr;
    const RectArea area = place.InCanvas();
    // A scroll view adds its viewport for the length of its own subtree; cutting back to this mark
    // stops it from affecting siblings. The push comes before the isClip test so that a scroll
    // view serving as its own viewport clips too.
    const size_t clipMark = clips_.size();
    if (const ScrollView* scroll = node.GetComponent<ScrollView>(); scroll && scroll->enabled)
      clips_.push_back(scroll->viewportObject().id());
    const bool isClip = std::find(clips_.begin(), clips_.end(), node.id()) != clips_.end();
    GameObject* hit = nullptr;
    if (!isClip || area.Contains(point_)) {
      hit = VisitChildren(node, place);
      if (!hit && area.Contains(point_) && TakesPointers(node)) hit = &node;
    }
    clips_.resize(clipMark);
    return hit;
  }

 private:
  GameObject* VisitChildren(GameObject& node, const Placement& place) {
    const std::vector<Transform*>& children = node.transform().children();
    // Grid cells count active children in order; the walk goes the other way.
    std::vector<int> cells(children.size(), -1);
    // With children A active, B inactive and C active the cells are 0, -1 and 1, and the walk
    // below tries C with cell 1, then A with cell 0. A child that is a layer still uses up a cell,
    // though it is skipped there.
    int next = 0;
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i]->gameObject().activeSelf()) cells[i] = next++;
    for (size_t i = children.size(); i-- > 0;) {
      if (cells[i] < 0) continue;
      GameObject& child = children[i]->gameObject();
      // An inner layer is hit in its own turn.
      if (Canvas::LayerOn(child)) continue;
      if (GameObject* hit = Visit(child, PlaceChild(place, node, child, cells[i]))) return hit;
    }
    return nullptr;
  }

  Vector2 point_;
  std::vector<ObjectId> clips_;  // viewports above the node being visited
};

// What one pointer id is doing. The mouse's entry outlives a press, carrying its hover and last
// position on; a finger's is erased when it lifts.
struct PointerState {
  Vector2 position{0, 0};
  Vector2 pressPosition{0, 0};
  bool down = false;
  bool dragging = false;
  std::vector<Ref<GameObject>> hovered;  // the element under the pointer, then its parents
  Ref<GameObject> pressed;               // got the Down; gets the Up
  Ref<GameObject> clickable;             // the click handler it went down on
  Ref<GameObject> dragged;               // the drag handler it went down on
};

}  // namespace

struct UiSystem::Impl {
  explicit Impl(UiSystem& s) : system(s) {}

  void Down(const PointerInput& e);
  void Move(const PointerInput& e);
  void Up(const PointerInput& e);
  void UpdateHover(PointerState& s, GameObject* hit, const PointerEventData& data);

  UiSystem& system;
  // A std::map keeps references to its entries valid when another pointer's entry is inserted, and
  // Down, Move and Up hold such a reference while handlers run.
  std::map<int, PointerState> pointers;
  Ref<InputField> focused;
  Ref<Selectable> keyFocus;
  bool keyFocusShown = false;
  std::vector<Ref<Canvas>> canvases;
};

// Objects in both chains hear nothing: moving from button A to button B within one panel sends an
// exit to A and an enter to B, but none to the panel.
void UiSystem::Impl::UpdateHover(PointerState& s, GameObject* hit, const PointerEventData& data) {
  std::vector<Ref<GameObject>> now;
  for (GameObject* o = hit; o; o = ParentOf(*o)) now.emplace_back(o);
  const std::vector<Ref<GameObject>> before = std::move(s.hovered);
  // Stored before any handler runs, so that code called from one finds the new chain in place.
  s.hovered = now;
  // Leaving from the deepest object up, entering from the outermost down.
  for (const Ref<GameObject>& ref : before)
    if (GameObject* o = ref.Get(); o && !InChain(now, o))
      Send<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.OnPointerExit(data); });
  for (size_t i = now.size(); i-- > 0;)
    if (GameObject* o = now[i].Get(); o && !InChain(before, o))
      Send<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void UiSystem::Impl::Down(const PointerInput& e) {
  // A pointer that goes down again without having come up is lifted first.
  if (auto it = pointers.find(e.pointerId); it != pointers.end() && it->second.down)
    Up({e.pointerId, PointerAction::Up, it->second.position});
  // Must be read before the lookup below creates the entry, and after the lift above, which erases
  // a finger's entry. A fresh pointer has no earlier position, so its delta is zero.
  const bool fresh = !pointers.contains(e.pointerId);
  PointerState& s = pointers[e.pointerId];
  const PointerEventData data{e.pointerId, e.position, fresh ? Vector2(0) : e.position - s.position,
                              e.position};
  s.position = s.pressPosition = e.position;
  s.down = true;
  s.dragging = false;
  GameObject* hit = system.TopmostAt(e.position);
  UpdateHover(s, hit, data);
  // Press, click and drag targets are sought separately up the parents and may differ: a press on
  // a button inside a scroll view can press the button and drag the view.
  GameObject* pressObject = HandlerObjectFrom<PointerDownHandler>(hit);
  GameObject* clickObject = HandlerObjectFrom<PointerClickHandler>(hit);
  // A press that does not land on the focused field ends its edit, and onEndEdit fires before the
  // new press is sent.
  if (InputField* field = focused.Get(); field && &field->gameObject() != clickObject)
    system.ClearFocus();
  s.pressed = pressObject;
  s.clickable = clickObject;
  s.dragged = HandlerObjectFrom<DragHandler>(hit);
  Send<PointerDownHandler>(pressObject, [&](PointerDownHandler& h) { h.OnPointerDown(data); });
}

void UiSystem::Impl::Move(const PointerInput& e) {
  const bool fresh = !pointers.contains(e.pointerId);
  PointerState& s = pointers[e.pointerId];
  const PointerEventData data{e.pointerId, e.position, fresh ? Vector2(0) : e.position - s.position,
                              s.down ? s.pressPosition : e.position};
  s.position = e.position;
  UpdateHover(s, system.TopmostAt(e.position), data);
  GameObject* drag = s.down ? s.dragged.Get() : nullptr;
  if (!drag) return;
  if (!s.dragging) {
    const auto handlers = HandlersOn<DragHandler>(*drag);
    // One handler that declines the threshold, as Slider does, lets the drag start at the first
    // movement.
    const bool threshold = std::all_of(handlers.begin(), handlers.end(), [](const auto& h) {
      return h.handler->UsesDragThreshold();
    });
    // Measured from the press and not from the last move, so small steps add up: a pointer now 3
    // pixels across and 4 up from its press has moved 5.
    const float moved = glm::length(e.position - s.pressPosition);
    if (threshold ? moved < kDragThresholdPixels : moved == 0) return;
    s.dragging = true;
    // Once a scroll view starts dragging, the button pressed inside it is released and loses its
    // pressed tint. Clearing the Ref first keeps Up from releasing it a second time. A slider is
    // both pressed and dragged, so it keeps its press until the lift.
    if (GameObject* pressed = s.pressed.Get(); pressed && pressed != drag) {
      s.pressed.Reset();
      Send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    }
    // The target is looked up again before each send, since the handlers just called may have
    // destroyed it. The move that starts a drag delivers both OnBeginDrag and OnDrag.
    Send<DragHandler>(s.dragged.Get(), [&](DragHandler& h) { h.OnBeginDrag(data); });
  }
  Send<DragHandler>(s.dragged.Get(), [&](DragHandler& h) { h.OnDrag(data); });
}

void UiSystem::Impl::Up(const PointerInput& e) {
  const auto it = pointers.find(e.pointerId);
  if (it == pointers.end()) return;
  PointerState& s = it->second;
  const PointerEventData data{e.pointerId, e.position, e.position - s.position, s.pressPosition};
  s.position = e.position;
  const bool finger = e.pointerId != kMousePointerId;
  GameObject* hit = system.TopmostAt(e.position);
  if (!finger) UpdateHover(s, hit, data);
  if (s.down) {
    s.down = false;
    Send<PointerUpHandler>(s.pressed.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickObject = HandlerObjectFrom<PointerClickHandler>(hit);
    // A click needs the same click handler object at press and release, and no drag in between.
    // Pressing a button's icon and releasing over its label still counts, as both lead up to the
    // button.
    if (!s.dragging && clickObject && s.clickable.Get() == clickObject)
      Send<PointerClickHandler>(clickObject,
                                [&](PointerClickHandler& h) { h.OnPointerClick(data); });
    if (s.dragging) Send<DragHandler>(s.dragged.Get(), [&](DragHandler& h) { h.OnEndDrag(data); });
    s.dragging = false;
    s.pressed.Reset();
    s.clickable.Reset();
    s.dragged.Reset();
  }
  if (finger) {
    // A lifted finger is over nothing any more.
    UpdateHover(s, nullptr, data);
    pointers.erase(e.pointerId);
  }
}

UiSystem::UiSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}
// Defined here because destroying the Impl requires its complete type.
UiSystem::~UiSystem() = default;

void UiSystem::BeginFrame() {
  InputState& input = engine_.service<InputState>();
  ProcessInput(input.TakePointerEvents(), input.TakeTypedText());
}

void UiSystem::ProcessInput(std::vector<PointerInput> events, std::string typed) {
  // Pointer events go before text, so what was typed in the same frame reaches the field that has
  // the focus once they are handled.
  for (const PointerInput& e : events) {
    // A finger or the mouse is in use: the keys' ring gives way to it.
    if (e.action == PointerAction::Down) impl_->keyFocusShown = false;
    switch (e.action) {
      case PointerAction::Down:
        impl_->Down(e);
        break;
      case PointerAction::Move:
        impl_->Move(e);
        break;
      case PointerAction::Up:
        impl_->Up(e);
        break;
    }
  }
  InputField* field = impl_->focused.Get();
  // A field that was switched off loses the focus without onEndEdit, and this frame's text is
  // dropped.
  if (field && !field->isActiveAndEnabled()) {
    ReleaseFocus();
    return;
  }
  if (!field || !field->interactable) return;
  const InputState& input = engine_.service<InputState>();
  // Control keys go after the typed characters: "ab" with Backspace in one frame arrives as a, b,
  // backspace.
  if (input.GetKeyDown(Key::Backspace)) typed += '\b';
  if (input.GetKeyDown(Key::Return)) typed += '\n';
  if (!typed.empty()) field->TypeText(typed);
}

void UiSystem::OnObjectDestroyed(GameObject& object) {
  // References are matched by id, without having to resolve them. A pointer's down flag stays set,
  // so its later Up runs as usual and reaches whatever targets remain.
  const ObjectId id = object.id();
  const auto forget = [id](auto& ref) {
    if (ref.id() == id) ref.Reset();
  };
  for (auto& entry : impl_->pointers) {
    PointerState& s = entry.second;
    forget(s.pressed);
    forget(s.clickable);
    forget(s.dragged);
    std::erase_if(s.hovered, [id](const Ref<GameObject>& r) { return r.id() == id; });
  }
  forget(impl_->focused);
  forget(impl_->keyFocus);
  std::erase_if(impl_->canvases, [id](const Ref<Canvas>& r) { return r.id() == id; });
}

std::optional<ScreenRect> UiSystem::ScreenRectOf(const GameObject& element) const {
  const Canvas* canvas = RootCanvasOf(element);
  const std::optional<Placement> placement = PlacementOf(element);
  if (!canvas || !placement) return std::nullopt;
  // Canvas units times the scale factor give pixels: (10,20)-(110,60) at factor 2 becomes
  // (20,40)-(220,120).
  return placement->InCanvas().Scaled(canvas->scaleFactor());
}

GameObject* UiSystem::TopmostAt(Vector2 screenPoint) const {
  const std::vector<Canvas*> layers = LayersBottomFirst();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    Canvas& layer = **it;
    const Canvas* root = RootCanvasOf(layer.gameObject());
    const std::optional<Placement> place =
        root == &layer ? RootPlacement(layer) : PlacementOf(layer.gameObject());
    if (!root || !place) continue;
    HitSearch search(screenPoint / root->scaleFactor());
    if (GameObject* hit = search.Visit(layer.gameObject(), *place)) return hit;
    // A modal layer with nothing under the point answers with its own object, which ends the
    // search before lower layers are tried.
    if (layer.modal) return &layer.gameObject();
  }
  return nullptr;
}

namespace {
// The order layers are drawn and hit in: by sortOrder, then by creation (generations only
// grow, so they give the objects' creation order).
bool DrawnBefore(const Canvas* a, const Canvas* b) {
  if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
  return a->gameObject().id().generation < b->gameObject().id().generation;
}
}  // namespace

std::vector<Canvas*> UiSystem::LayersBottomFirst() const {
  std::vector<Canvas*> list;
  LayersBottomFirst(list);
  return list;
}

// Lets a caller reuse one vector, whose capacity survives the clear. Hidden canvases stay
// registered and are filtered on each call, so showing one needs no new registration.
void UiSystem::LayersBottomFirst(std::vector<Canvas*>& out) const {
  out.clear();
  for (const Ref<Canvas>& ref : impl_->canvases)
    if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled() && c->isLayer()) out.push_back(c);
  std::sort(out.begin(), out.end(), DrawnBefore);
}

// The last modal layer in the drawing order, found without listing them (asked every frame
// by the keys and the picture).
Canvas* UiSystem::TopModal() const {
  // Uses the same filter and comparison as LayersBottomFirst, and the two must stay in step. Of
  // modals with sortOrder 5, 10 and 10, the later created 10 wins.
  Canvas* top = nullptr;
  for (const Ref<Canvas>& ref : impl_->canvases)
    if (Canvas* c = ref.Get(); c && c->modal && c->isActiveAndEnabled() && c->isLayer())
      if (!top || DrawnBefore(top, c)) top = c;
  return top;
}

bool UiSystem::IsUnderModal(const GameObject& element) const {
  const Canvas* modal = TopModal();
  if (!modal) return false;
  // The element's own layer: the nearest layer canvas at or above it.
  const Canvas* own = nullptr;
  for (const Transform* t = &element.transform(); t && !own; t = t->parent())
    own = Canvas::LayerOn(t->gameObject());
  if (!own) return false;
  if (own == modal) return false;
  // A layer that is not shown is out of reach anyway.
  if (!own->isActiveAndEnabled() || !own->isLayer()) return true;
  // Under a modal of sortOrder 10, an element on a layer of 5 is covered and one on a layer of 20
  // is not.
  return DrawnBefore(own, modal);
}

Canvas* TopModalLayer() {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& engine = Engine::Current();
  return engine.hasService<UiSystem>() ? engine.service<UiSystem>().TopModal() : nullptr;
}

InputField* UiSystem::focusedField() const { return impl_->focused.Get(); }

void UiSystem::Focus(InputField& field) {
  if (impl_->focused.Get() == &field) return;
  // Ends the previous field's edit, with its onEndEdit, before the new field takes over. The early
  // return above spares a field that already has the focus from that event.
  ClearFocus();
  impl_->focused = Ref<InputField>(&field);
}

void UiSystem::ClearFocus() {
  InputField* field = impl_->focused.Get();
  // Cleared before the event fires, so a listener that calls ClearFocus again does not set it off
  // twice.
  impl_->focused.Reset();
  if (field) field->onEndEdit.Invoke(field->text);
}

void UiSystem::ReleaseFocus() { impl_->focused.Reset(); }

Selectable* UiSystem::keyFocus() const { return impl_->keyFocus.Get(); }

// Changes which element has the key focus but not whether the ring is shown; ShowKeyFocus sets
// that.
void UiSystem::SetKeyFocus(Selectable* element) {
  if (element)
    impl_->keyFocus = Ref<Selectable>(element);
  else
    impl_->keyFocus.Reset();
}

bool UiSystem::keyFocusShown() const { return impl_->keyFocusShown; }

void UiSystem::ShowKeyFocus(bool shown) { impl_->keyFocusShown = shown; }

// Lists buttons and toggles in tree order, parents before children. Other selectables, such as
// sliders, are passed over, and an object adds at most one entry. An object that does not qualify
// still has its children searched, unless it is inactive or being destroyed.
std::vector<Selectable*> UiSystem::FocusablesUnder(GameObject& root) const {
  std::vector<Selectable*> out;
  const int height = engine_.options().screenHeight;
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.activeInHierarchy() || o.destroying()) return;
    for (const auto& c : o.components()) {
      auto* selectable = dynamic_cast<Selectable*>(c.get());
      const bool pressable = dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get());
      if (!selectable || !pressable || !selectable->enabled || !selectable->interactable) continue;
      // Wholly above or below the screen is where a screen parks what it does not show;
      // beside it lie the other pages of a strip, which the keys may still reach.
      const std::optional<ScreenRect> rect = ScreenRectOf(o);
      // On a screen 1000 high, a button spanning y 950 to 1100 counts and one spanning 1000 to
      // 1200 does not.
      if (rect && rect->max.y > 0 && rect->min.y < static_cast<float>(height))
        out.push_back(selectable);
      break;
    }
    for (Transform* child : o.transform().children()) walk(child->gameObject());
  };
  walk(root);
  return out;
}

// Sends the click straight to the element, with no hit test and no press or release, so its
// pressed tint does not appear. Handlers see a mouse event at the element's centre, or at (0, 0)
// when it has no rectangle.
void UiSystem::Submit(Selectable& element) {
  GameObject& object = element.gameObject();
  const std::optional<ScreenRect> rect = ScreenRectOf(object);
  const Vector2 at = rect ? rect->center() : Vector2(0);
  const PointerEventData data{kMousePointerId, at, Vector2(0), at};
  Send<PointerClickHandler>(&object, [&](PointerClickHandler& h) { h.OnPointerClick(data); });
}

// Returns indices into rects, row by row from the top and left to right. The highest one left
// leads a row, and those whose centre lies within its height join it. With A at y 80-100, x 50, B
// at y 70-95, x 0 and C at y 0-20, A leads, B joins with its centre at 82.5, and the order is B,
// A, C.
std::vector<size_t> ReadingOrder(const std::vector<ScreenRect>& rects) {
  std::vector<size_t> byTop(rects.size());
  for (size_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
  // Screen y grows upwards: the top of the screen has the largest y.
  std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) {
    if (rects[a].max.y != rects[b].max.y) return rects[a].max.y > rects[b].max.y;
    return rects[a].min.x < rects[b].min.x;
  });
  std::vector<size_t> out;
  std::vector<bool> taken(rects.size(), false);
  for (size_t lead : byTop) {
    if (taken[lead]) continue;
    std::vector<size_t> row;
    for (size_t i : byTop) {
      const float y = rects[i].center().y;
      if (!taken[i] && y >= rects[lead].min.y && y <= rects[lead].max.y) row.push_back(i);
    }
    // A rectangle normally contains its own centre; one with min.y above max.y does not, and
    // without this line it could be missing from the result.
    if (std::find(row.begin(), row.end(), lead) == row.end()) row.insert(row.begin(), lead);
    std::stable_sort(row.begin(), row.end(),
                     [&](size_t a, size_t b) { return rects[a].min.x < rects[b].min.x; });
    for (size_t i : row) {
      taken[i] = true;
      out.push_back(i);
    }
  }
  return out;
}

void UiSystem::AddCanvas(Canvas& canvas) {
  // A canvas registered twice would appear twice among the layers, and so be drawn and hit tested
  // twice.
  for (const Ref<Canvas>& ref : impl_->canvases)
    if (ref.Get() == &canvas) return;
  impl_->canvases.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(impl_->canvases, [&canvas](const Ref<Canvas>& r) { return r.Get() == &canvas; });
}

}  // namespace motovia
