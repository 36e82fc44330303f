/*
 * Ties components to their owning object and keeps each object's cached active state in step with
 * its parents. Both ways of adding a component end in Attach, which reports to the engine.
 * SetActive updates the whole subtree first and only then tells the engine.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace detail {
ObjectId IdOf(const GameObject& object) { return object.id(); }
ObjectId IdOf(const Component& component) { return component.gameObject().id(); }
}  // namespace detail

bool Component::isActiveAndEnabled() const { return enabled && owner_->activeInHierarchy(); }

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  // A type set by AddDescribedComponent is kept; otherwise typeid looks up the object's dynamic
  // class, not Component.
  if (!c.type_) c.type_ = TypeRegistry::Global().Find(std::type_index(typeid(c)));
  components_.push_back(std::move(component));
  engine_.OnComponentAttached(*this, c);
}

Component* GameObject::AddDescribedComponent(const TypeDesc& type) {
  std::unique_ptr<Component> c = type.create();
  c->type_ = &type;
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the refresh overwrites it, so the engine can compare old and new state.
  const bool was = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  engine_.OnActiveChanged(*this, was);
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform_.parent();
  // Reads the parent's cached flag, so parents must be refreshed before their children.
  activeInHierarchy_ = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  for (Transform* child : transform_.children()) child->gameObject().RefreshActiveInHierarchy();
}

}  // namespace motovia
