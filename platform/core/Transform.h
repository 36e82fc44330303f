// Where an object is: local position, rotation angles and scale under an optional parent,
// and the ordered list of its children. Owned by its GameObject, never on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace motovia {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
  }
  // Each angle in [0, 360).
  Vector3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vector3 degrees) {
    localEuler_ = NormalizeAngles(degrees);
    rotationKnown_ = false;
    Changed();
  }
  // The angles turned into a rotation once and kept until they change: a moving car asks
  // for its heading every frame, its box and its wheels too, and rarely turns.
  Quaternion localRotation() const {
    if (!rotationKnown_) {
      localRotation_ = QuaternionFromEuler(localEuler_);
      rotationKnown_ = true;
    }
    return localRotation_;
  }
  void SetLocalRotation(Quaternion q) {
    localEuler_ = EulerFromQuaternion(q);
    rotationKnown_ = false;
    Changed();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }

  // World placement, through every parent. Objects at the root (the traffic, the bike) are
  // answered here, without the call.
  Vector3 position() const { return parent_ ? ParentedPosition() : localPosition_; }
  void SetPosition(Vector3 world) {
    if (parent_)
      SetParentedPosition(world);
    else
      localPosition_ = world;
    Changed();
  }
  Quaternion rotation() const { return parent_ ? ParentedRotation() : localRotation(); }
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(QuaternionFromEuler(degrees)); }
  // Product of the scales down the chain (exact when no parent is rotated and scaled unevenly).
  Vector3 lossyScale() const;
  glm::mat4 localToWorld() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  // Moves by a world offset; rotates by angles added to the local ones.
  void Translate(Vector3 worldOffset) { SetPosition(position() + worldOffset); }
  void Rotate(Vector3 degrees) { SetLocalEulerAngles(localEuler_ + degrees); }

  Transform* parent() const { return parent_; }
  Transform& root();
  // Moves this object under newParent (null: to the scene's roots). With worldPositionStays
  // the world placement is kept, otherwise the local values are.
  void SetParent(Transform* newParent, bool worldPositionStays = false);
  size_t childCount() const { return children_.size(); }
  Transform& GetChild(size_t index) const { return *children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  size_t GetSiblingIndex() const;
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;

  // How many times any transform has been moved, turned, scaled or given another parent
  // in this program: what was worked out from where objects are holds while this stays.
  static uint64_t ChangeCount() { return changeCount_; }
  // The count at this transform's own last change (0 for never): what was worked out from
  // a chain of transforms holds while none of them has changed since.
  uint64_t changedAt() const { return changedAt_; }

  // A child by name or by a path of names ("content/txtLeft"), active or not; null if none.
  Transform* Find(std::string_view path) const;
  // Names from the root down, joined by '/'.
  std::string Path() const;

 private:
  friend class Engine;
  Vector3 ParentedPosition() const;
  void SetParentedPosition(Vector3 world);
  Quaternion ParentedRotation() const;
  void Changed() { changedAt_ = ++changeCount_; }

  GameObject& owner_;
  Vector3 localPosition_{0, 0, 0};
  Vector3 localEuler_{0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  mutable Quaternion localRotation_{1, 0, 0, 0};
  mutable bool rotationKnown_ = false;
  static inline uint64_t changeCount_ = 0;
  uint64_t changedAt_ = 0;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace motovia
