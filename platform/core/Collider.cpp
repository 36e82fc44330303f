#include "platform/core/Collider.h"

#include <algorithm>
#include <cstring>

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
  // Every change of a transform takes a new count, so bounds worked out at count N hold
  // while no transform up the chain has changed after N (a new parent counts as a change
  // of the child) and the box itself is the same.
  // The box is compared by its bits, so a -0 for a 0 or a NaN cannot pass for another.
  bool holds = boundsKnown_ && std::memcmp(&center, &knownCenter_, sizeof center) == 0 &&
               std::memcmp(&size, &knownSize_, sizeof size) == 0;
  for (const Transform* t = &transform(); t && holds; t = t->parent())
    holds = t->changedAt() <= knownAt_;
  if (holds) return known_;
  known_ = WorkOutBounds();
  knownCenter_ = center;
  knownSize_ = size;
  knownAt_ = Transform::ChangeCount();
  boundsKnown_ = true;
  return known_;
}

Bounds BoxCollider::WorkOutBounds() const {
  // Most boxes of a race (road markers, cars driving with the bike) sit under no rotation
  // at all: then only offsets and scales add up, with no angles to turn into a matrix.
  bool turned = false;
  for (const Transform* t = &transform(); t && !turned; t = t->parent())
    turned = t->localEulerAngles() != Vector3(0, 0, 0);
  if (!turned) {
    Vector3 offset = center, scale(1, 1, 1);
    for (const Transform* t = &transform(); t; t = t->parent()) {
      offset = t->localPosition() + t->localScale() * offset;
      scale *= t->localScale();
    }
    const Vector3 e = glm::abs(scale) * size * 0.5f;
    return {offset - e, offset + e};
  }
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

std::optional<float> SweptOverlap(const Bounds& a0, const Bounds& a1, const Bounds& b0,
                                  const Bounds& b1) {
  // On each axis the boxes overlap while b.max - a.min > 0 and a.max - b.min > 0; both
  // gaps change linearly over the frame, so each holds on one side of a single moment.
  double from = 0, to = 1;
  const auto keepPositive = [&](double start, double end) {
    const double change = end - start;
    if (change == 0) {
      if (start <= 0) to = -1;
      return;
    }
    const double zero = -start / change;
    if (change > 0)
      from = std::max(from, zero);
    else
      to = std::min(to, zero);
  };
  for (int axis = 0; axis < 3; ++axis) {
    keepPositive(double(b0.max[axis]) - a0.min[axis], double(b1.max[axis]) - a1.min[axis]);
    keepPositive(double(a0.max[axis]) - b0.min[axis], double(a1.max[axis]) - b1.min[axis]);
  }
  if (from >= to) return std::nullopt;
  return static_cast<float>(from);
}

void ContactSystem::Remove(BoxCollider& c) {
  std::erase_if(colliders_, [&c](const Tracked& t) { return t.collider == &c; });
}

void ContactSystem::Run(float deltaTime) {
  ++step_;
  const float reach = kMaxSweepSpeed * std::max(deltaTime, 0.0f);
  entries_.clear();
  for (Tracked& t : colliders_) {
    BoxCollider* c = t.collider;
    if (!c->contacts || !c->isActiveAndEnabled() || c->gameObject().destroying()) continue;
    const Bounds now = c->bounds();
    // A box new to the contacts this step (just made, just switched on), marked as placed,
    // or put somewhere far off is where it is now for the whole frame.
    Bounds before = now;
    if (t.step + 1 == step_ && !c->placed_) {
      const Vector3 moved = now.center() - t.last.center();
      if (glm::dot(moved, moved) <= reach * reach) before = t.last;
    }
    c->placed_ = false;
    t.last = now;
    t.step = step_;
    // Filled whole, in the room the list keeps, and not cleared first: clearing a whole
    // entry cost more than filling it. (Braces, not emplace's parentheses: the web's
    // compiler does not make an aggregate from parentheses.)
    entries_.push_back(Entry{c, &c->gameObject(), c->serial(), c->isTrigger, before, now,
                             Bounds{glm::min(before.min, now.min), glm::max(before.max, now.max)}});
  }

  // Sweep and prune on the boxes around each frame's motion, along the axis where they
  // spread the most.
  int axis = 2;
  if (!entries_.empty()) {
    Vector3 lo = entries_[0].swept.min, hi = entries_[0].swept.max;
    for (const Entry& e : entries_) {
      lo = glm::min(lo, e.swept.min);
      hi = glm::max(hi, e.swept.max);
    }
    const Vector3 spread = hi - lo;
    axis = spread.x > spread.y ? (spread.x > spread.z ? 0 : 2) : (spread.y > spread.z ? 1 : 2);
  }
  // Only pairs with a trigger count, so only the triggers are put in order: each box
  // looks up the few triggers whose spans meet its own, and a crowd of cars costs nothing
  // among themselves. Which pairs are tested does not depend on any order; their events
  // are put in order below.
  triggerSpans_.clear();
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].trigger)
      triggerSpans_.push_back({entries_[i].swept.min[axis], entries_[i].swept.max[axis], i});
  std::sort(triggerSpans_.begin(), triggerSpans_.end(),
            [](const Span& a, const Span& b) { return a.lo < b.lo; });
  // The furthest any trigger up to each place in that order reaches: walking back from the
  // last trigger that starts before a box ends, none further back can reach the box once
  // this falls to its start.
  reachSoFar_.clear();
  for (const Span& t : triggerSpans_)
    reachSoFar_.push_back(reachSoFar_.empty() ? t.hi : std::max(reachSoFar_.back(), t.hi));

  nowTouching_.clear();
  began_.clear();
  const auto test = [this](const Entry& a, const Entry& b) {
    if (a.object == b.object || !a.swept.Intersects(b.swept)) return;
    // Always asked the same way round, so the moment does not depend on the sort.
    const bool aFirst = a.serial < b.serial;
    const Entry& first = aFirst ? a : b;
    const Entry& second = aFirst ? b : a;
    const std::optional<float> touch = SweptOverlap(first.from, first.to, second.from, second.to);
    if (!touch) return;
    const uint64_t key = PairKey(first.serial, second.serial);
    if (first.to.Intersects(second.to)) nowTouching_.push_back(key);
    // A pair that already overlapped when the frame began goes on touching; any other
    // touch is new, even one that the frame's motion has already left behind.
    const bool already = *touch == 0 && std::binary_search(touching_.begin(), touching_.end(), key);
    if (!already) began_.push_back({*touch, key, first.collider, second.collider});
  };
  // Two triggers: each pair once, from the one that starts first.
  for (size_t i = 0; i < triggerSpans_.size(); ++i)
    for (size_t j = i + 1; j < triggerSpans_.size() && triggerSpans_[j].lo < triggerSpans_[i].hi;
         ++j)
      test(entries_[triggerSpans_[i].index], entries_[triggerSpans_[j].index]);
  // A solid box and the triggers whose spans meet its own.
  for (const Entry& a : entries_) {
    if (a.trigger) continue;
    const float lo = a.swept.min[axis], hi = a.swept.max[axis];
    const auto startsBefore = std::partition_point(triggerSpans_.begin(), triggerSpans_.end(),
                                                   [hi](const Span& t) { return t.lo < hi; });
    for (auto k = static_cast<size_t>(startsBefore - triggerSpans_.begin()); k > 0; --k) {
      if (!(reachSoFar_[k - 1] > lo)) break;
      if (triggerSpans_[k - 1].hi > lo) test(a, entries_[triggerSpans_[k - 1].index]);
    }
  }
  std::sort(nowTouching_.begin(), nowTouching_.end());
  touching_.swap(nowTouching_);
  // Earliest touch first; pairs that touch at the same moment by the serials of the pair.
  std::sort(began_.begin(), began_.end(), [](const Began& x, const Began& y) {
    return x.time != y.time ? x.time < y.time : x.key < y.key;
  });
  // Handlers may destroy objects, but destroys wait for step 6, so the pointers stay good.
  for (const Began& b : began_) {
    Deliver(*b.first, *b.second);
    Deliver(*b.second, *b.first);
  }
}

}  // namespace motovia
