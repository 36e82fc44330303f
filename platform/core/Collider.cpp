#include "platform/core/Collider.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
uint32_t g_nextColliderSerial = 1;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

void Deliver(BoxCollider& self, BoxCollider& other) {
  // Copy: a handler may add components.
  std::vector<Behaviour*> targets;
  for (const auto& c : self.gameObject().components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.push_back(b);
  for (Behaviour* b : targets)
    if (b->isActiveAndEnabled()) b->OnTriggerEnter(other.gameObject());
}
}  // namespace

BoxCollider::BoxCollider() : serial_(g_nextColliderSerial++) {}
BoxCollider::~BoxCollider() = default;

void BoxCollider::Describe(TypeBuilder<BoxCollider>& b) {
  b.Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size)
      .Field("isTrigger", &BoxCollider::isTrigger)
      .Field("contacts", &BoxCollider::contacts)
      .Field("enabled", &BoxCollider::enabled);
}

Bounds BoxCollider::bounds() const {
  const glm::mat4 m = transform().localToWorld();
  const Vector3 c = Vector3(m * glm::vec4(center, 1.0f));
  // Extents of the rotated, scaled box along each world axis.
  const Vector3 half = size * 0.5f;
  Vector3 e(0);
  for (int axis = 0; axis < 3; ++axis) {
    const Vector3 column(m[axis]);
    e += glm::abs(column) * half[axis];
  }
  return {c - e, c + e};
}

void ContactSystem::Remove(BoxCollider& c) { std::erase(colliders_, &c); }

void ContactSystem::Run() {
  entries_.clear();
  for (BoxCollider* c : colliders_)
    if (c->contacts && c->isActiveAndEnabled() && !c->gameObject().destroying())
      entries_.push_back({c, c->bounds()});

  // Sweep and prune along the axis where the boxes spread the most.
  int axis = 2;
  if (!entries_.empty()) {
    Vector3 lo = entries_[0].bounds.min, hi = entries_[0].bounds.max;
    for (const Entry& e : entries_) {
      lo = glm::min(lo, e.bounds.min);
      hi = glm::max(hi, e.bounds.max);
    }
    const Vector3 spread = hi - lo;
    axis = spread.x > spread.y ? (spread.x > spread.z ? 0 : 2) : (spread.y > spread.z ? 1 : 2);
  }
  std::sort(entries_.begin(), entries_.end(), [axis](const Entry& a, const Entry& b) {
    return a.bounds.min[axis] < b.bounds.min[axis];
  });

  nowTouching_.clear();
  began_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& a = entries_[i];
    for (size_t j = i + 1; j < entries_.size(); ++j) {
      const Entry& b = entries_[j];
      if (b.bounds.min[axis] >= a.bounds.max[axis]) break;
      if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
      if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
      if (!a.bounds.Intersects(b.bounds)) continue;
      const uint64_t key = PairKey(a.collider->serial(), b.collider->serial());
      nowTouching_.insert(key);
      if (!touching_.count(key)) {
        // Fixed order of delivery: by the serials of the pair.
        if (a.collider->serial() < b.collider->serial())
          began_.emplace_back(a.collider, b.collider);
        else
          began_.emplace_back(b.collider, a.collider);
      }
    }
  }
  touching_.swap(nowTouching_);
  std::sort(began_.begin(), began_.end(), [](const auto& x, const auto& y) {
    return PairKey(x.first->serial(), x.second->serial()) <
           PairKey(y.first->serial(), y.second->serial());
  });
  // Handlers may destroy objects, but destroys wait for step 6, so the pointers stay good.
  for (auto& [a, b] : began_) {
    Deliver(*a, *b);
    Deliver(*b, *a);
  }
}

}  // namespace motovia
