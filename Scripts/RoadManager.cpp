// Placeholder bodies until this class is built; keeps the game linking meanwhile.
#include "Scripts/RoadManager.h"

#include "platform/core/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void RoadManager::Describe(TypeBuilder<RoadManager>& b) {
  (void)b;
}

void RoadManager::Start() {}
void RoadManager::Update() {}
void RoadManager::SlowUpdate() {}
bool RoadManager::IsInTunnel(float) const { return false; }
GameObject* RoadManager::GetClosestTrack() const {
  if (activeTiles.empty() || !activeTiles.front()) return nullptr;
  Transform* track = activeTiles.front()->transform().Find("track");
  return track ? &track->gameObject() : nullptr;
}
float RoadManager::GetTrackBoundX(const std::string& direction) {
  if (direction != "right" && direction != "left") return 0;
  GameObject* roadObject = FindObject("RoadManager");
  RoadManager* road = roadObject ? roadObject->GetComponent<RoadManager>() : nullptr;
  GameObject* track = road ? road->GetClosestTrack() : nullptr;
  BoxCollider* collider = track ? track->GetComponent<BoxCollider>() : nullptr;
  if (!collider) return 0;
  // The usable road is the surface's width less 2.5 units on each side.
  const float halfWidth = collider->bounds().extents().x;
  const float usable = (2 * halfWidth - 5) / 2;
  return direction == "right" ? usable : -usable;
}
void RoadManager::SpawnTile(int) {}
void RoadManager::DeleteTile() {}
void RoadManager::CheckDeleteRoad() {}
void RoadManager::CreateStartRoad() {}
void RoadManager::SetTheme() {}
void RoadManager::SetRoadTiles() {}
void RoadManager::CreateSky() {}
void RoadManager::UpdateSky() {}
void RoadManager::SetLight() {}
void RoadManager::SetCamera() {}
void RoadManager::ChangeRoadMaterial() {}

}  // namespace motovia
