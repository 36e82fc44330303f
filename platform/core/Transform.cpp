/*
 * Works out world placement by following the parent chain afresh on each call, so deeper objects
 * cost more. Changing parent edits the child lists on both sides and then tells the engine. A null
 * parent means a root, whose order is kept in the engine's list instead of a child list.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace motovia {

glm::mat4 Transform::localToWorld() const {
  // Applied right to left: scale, then rotation, then translation. With scale 2, no rotation and
  // position x = 5, local x = 1 becomes 2 * 1 + 5 = 7.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                    glm::mat4_cast(localRotation()) * glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

Vector3 Transform::ParentedPosition() const { return parent_->TransformPoint(localPosition_); }

// Needs a parent: SetPosition checks for one and calls Changed() afterwards.
void Transform::SetParentedPosition(Vector3 world) {
  localPosition_ = parent_->InverseTransformPoint(world);
}

Quaternion Transform::ParentedRotation() const { return parent_->rotation() * localRotation(); }

void Transform::SetRotation(Quaternion world) {
  // Undoing the parent's rotation here makes parent times local give world again.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Vector3(localToWorld() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return Vector3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  assert(!newParent || !newParent->IsChildOf(*this));
  // IsChildOf is true for the transform itself too, so it cannot become its own parent.
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a loop
  // World values are read while parent_ still names the old parent, since each getter follows it.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  Transform* old = parent_;
  if (old) std::erase(old->children_, this);
  parent_ = newParent;
  Changed();
  if (newParent) newParent->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vector3 ps = newParent ? newParent->lossyScale() : Vector3(1);
    // World scale 6 under a parent scale of 2 becomes 3; a zero parent scale keeps the world
    // value, avoiding a division by zero.
    localScale_ = Vector3(ps.x ? worldScale.x / ps.x : worldScale.x,
                          ps.y ? worldScale.y / ps.y : worldScale.y,
                          ps.z ? worldScale.z / ps.z : worldScale.z);
  }
  owner_.engine().OnParentChanged(owner_, old);
}

size_t Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = owner_.engine().roots();
    return static_cast<size_t>(std::find(roots.begin(), roots.end(), &owner_) - roots.begin());
  }
  return static_cast<size_t>(std::find(parent_->children_.begin(), parent_->children_.end(), this) -
                             parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_->children_.push_back(this);
  owner_.engine().OnTreeChanged();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Takes the first child with each name and never goes back to a namesake: of two children "a",
// only the first is searched for "a/b". Empty parts and "." are skipped, and an empty path gives
// this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (const Transform* child : at->children_)
      if (child->owner_.name() == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

std::string Transform::Path() const {
  std::string path = owner_.name();
  for (const Transform* t = parent_; t; t = t->parent_) path = t->owner_.name() + "/" + path;
  return path;
}

}  // namespace motovia
