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

class RoadManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<RoadManager>& b);

  Ref<GameObject> bike;
  std::vector<TemplateRef> roadsLake, roadsExpress, roadsDesert, roadsMontain, roadsFavela,
      roadsSertao, roadsBridge;
  std::vector<TemplateRef> tileTemplates;
  MaterialRef road, roadB, roadBlur, roadBBlur;
  std::vector<Ref<GameObject>> activeTiles;  // oldest first
  int numberOfTiles = 8;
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
};

}  // namespace motovia
