// Box colliders and the contact pass. A collider's world bounds are the axis-aligned box
// around its rotated, scaled box. Pairs that begin to overlap, at least one of them a
// trigger, get one OnTriggerEnter on each side; the pair must part before it fires again.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/core/GameObject.h"

namespace motovia {

template <class T>
class TypeBuilder;

struct Bounds {
  Vector3 min{0, 0, 0};
  Vector3 max{0, 0, 0};
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  bool Intersects(const Bounds& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y &&
           min.z < o.max.z && o.min.z < max.z;
  }
  bool Contains(Vector3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
  }
};

class BoxCollider : public Component {
 public:
  BoxCollider();
  ~BoxCollider() override;
  static void Describe(TypeBuilder<BoxCollider>& b);

  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  bool isTrigger = false;
  // Off for colliders that only give bounds (the road's surface): no contacts at all.
  bool contacts = true;

  Bounds bounds() const;
  uint32_t serial() const { return serial_; }

 private:
  uint32_t serial_;
};

class ContactSystem {
 public:
  void Add(BoxCollider& c) { colliders_.push_back(&c); }
  void Remove(BoxCollider& c);
  // Step 5: finds the pairs that began to overlap and delivers their events.
  void Run();
  size_t colliderCount() const { return colliders_.size(); }

 private:
  struct Entry {
    BoxCollider* collider;
    Bounds bounds;
  };
  std::vector<BoxCollider*> colliders_;
  std::vector<Entry> entries_;  // reused each frame
  std::unordered_set<uint64_t> touching_;
  std::unordered_set<uint64_t> nowTouching_;
  std::vector<std::pair<BoxCollider*, BoxCollider*>> began_;
};

}  // namespace motovia
