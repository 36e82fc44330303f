// The road that streams ahead of the bike: tiles of the level's theme laid along +z and
// recycled behind it, the theme's sky, light and fog, the blurred surface at speed, tunnels
// and the edges of the drivable road. Also places items, signs and the finish line.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Light;
class Bike;

class RoadManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<RoadManager>& b);

  Ref<GameObject> bike;
  std::vector<TemplateRef> roadsLake, roadsExpress, roadsDesert, roadsMontain, roadsFavela,
      roadsSertao, roadsBridge;
  std::vector<TemplateRef> tileTemplates;
  MaterialRef road{"road"}, roadB{"roadB"}, roadBlur{"roadBlur"}, roadBBlur{"roadBBlur"};
  std::vector<Ref<GameObject>> activeTiles;  // oldest first
  int numberOfTiles = 12;
  float tileLength = 120;
  float zSpawn = 0;
  TemplateRef skyTransform;
  Ref<GameObject> skyInstance;
  int theme = 0;
  Ref<Light> myLight;

  void Start() override;
  void Update() override;
  void SlowUpdate();

  bool IsInTunnel(float posZ) const;
  GameObject* GetClosestTrack() const;
  // The x of the right ("right") or left ("left") edge of the drivable road; 0 otherwise.
  static float GetTrackBoundX(const std::string& direction);

  void SpawnTile(int tileIndex);
  void DeleteTile();
  void CheckDeleteRoad();
  void CreateStartRoad();
  void SetTheme();
  void SetRoadTiles();
  void CreateSky();
  void UpdateSky();
  void SetLight();
  void SetCamera();
  void ChangeRoadMaterial();

 private:
  // Items, speed-limit signs and the finish line: steps of the road's start and of its
  // frame that the item work fills in; they do nothing yet.
  void SetItemsData() {}
  void CheckHasCristal() {}
  void CheckDeleteSign() {}
  void CheckSpawnFinish() {}
  void CheckSpawnSpeedLimitSign() {}
  void CheckSpawnItem() {}
  void CheckDeleteItem() {}
  void UpdateItems() {}

  // The bike is made by the race's own start, which may come after ours: look again in the
  // updates (when every start has run) until it is there, and say once if it never comes.
  void FindBike(bool reportMissing);
  float BikeZ() const;
  void CheckTileData();
  int DrawTileIndex() const;

  Ref<Bike> bikeClass_;
  bool reportedNoBike_ = false;
  bool reportedNoTiles_ = false;
};

}  // namespace motovia
