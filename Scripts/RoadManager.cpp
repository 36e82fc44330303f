// Placeholder bodies until this class is built; keeps the game linking meanwhile.
#include "Scripts/RoadManager.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void RoadManager::Describe(TypeBuilder<RoadManager>& b) {
  (void)b;
}

void RoadManager::Start() {}
void RoadManager::Update() {}
void RoadManager::SlowUpdate() {}
bool RoadManager::IsInTunnel(float) const { return false; }
GameObject* RoadManager::GetClosestTrack() const { return nullptr; }
float RoadManager::GetTrackBoundX(const std::string&) { return 0; }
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
