// Box colliders and the contact pass. A collider's world bounds are the axis-aligned box
// around its rotated, scaled box. Contacts follow the motion of the frame: each box slides
// from where it was at the last contact step to where it is now, so a fast bike cannot
// step over a thin tunnel marker or through a car between two frames. Pairs that begin to
// touch, at least one of them a trigger, get one OnTriggerEnter on each side, earliest
// touch of the frame first; the pair must part before it fires again.
#pragma once

#include <cstdint>
#include <optional>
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

// The first moment, as a fraction of the frame in [0, 1], at which box a moving from a0 to
// a1 overlaps box b moving from b0 to b1, both moving evenly (their corners slide in a
// straight line, so a box that turns or grows is covered too); none if they never do.
// Boxes that only meet face to face do not overlap.
std::optional<float> SweptOverlap(const Bounds& a0, const Bounds& a1, const Bounds& b0,
                                  const Bounds& b1);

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
  // Says the object was put where it is (set back on the road, say) rather than moved
  // there: at the next contact step its box does not sweep the way from where it was.
  void MarkPlaced() { placed_ = true; }

 private:
  friend class ContactSystem;
  Bounds WorkOutBounds() const;
  uint32_t serial_;
  bool placed_ = false;
  // The bounds last worked out, the box they were for and the change count then: the
  // contact step and the traffic ask for a box's bounds several times a frame, and most
  // boxes (the road's markers) never move at all.
  mutable Bounds known_{};
  mutable Vector3 knownCenter_{0, 0, 0}, knownSize_{0, 0, 0};
  mutable uint64_t knownAt_ = 0;
  mutable bool boundsKnown_ = false;
};

class ContactSystem {
 public:
  // Faster than anything in the game moves (the quickest bike rides at under 450 km/h):
  // a box that moved further than this in a frame was put there, and does not sweep.
  static constexpr float kMaxSweepSpeed = 1000;

  void Add(BoxCollider& c) { colliders_.push_back({&c}); }
  void Remove(BoxCollider& c);
  // Step 5: finds the pairs that began to touch during the frame of `deltaTime` seconds
  // and delivers their events.
  void Run(float deltaTime);
  size_t colliderCount() const { return colliders_.size(); }

 private:
  struct Tracked {
    BoxCollider* collider;
    Bounds last{};      // its bounds at the last step it took part in
    uint64_t step = 0;  // that step; 0 for never
  };
  struct Entry {
    BoxCollider* collider;
    const GameObject* object;
    uint32_t serial;
    bool trigger;
    Bounds from, to;  // at the start and at the end of the frame
    Bounds swept;     // around both
  };
  struct Span {  // an entry's swept extent along the sweep's axis
    float lo, hi;
    uint32_t index;
  };
  struct Began {
    float time;
    uint64_t key;
    BoxCollider* first;
    BoxCollider* second;
  };
  std::vector<Tracked> colliders_;
  uint64_t step_ = 0;
  std::vector<Entry> entries_;      // these reused each frame
  std::vector<Span> triggerSpans_;  // the triggers' spans, by where they start
  std::vector<float> reachSoFar_;   // the furthest end of those up to each place
  std::vector<Began> began_;
  std::vector<uint64_t> nowTouching_;
  std::vector<uint64_t> touching_;  // pairs overlapping at the end of the last step, sorted
};

}  // namespace motovia
