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

  void Awake() override;
  void Start() override;
  void Update() override;
  void SlowUpdate();

  bool IsInTunnel(float posZ) const;
  GameObject* GetClosestTrack() const;
  // The x of the right ("right") or left ("left") edge of the drivable road; 0 otherwise.
  static float GetTrackBoundX(const std::string& direction);
  // The scene's road, for the class-wide questions asked of it many times a frame.
  static inline Ref<RoadManager> instance;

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

  // ---- items, speed-limit signs and the finish line ----
  TemplateRef itemMoney{"itemMoney"}, itemTime{"itemTime"}, itemCristal{"itemCristal"};
  TemplateRef speedLimitSign{"speedLimitSign"};  // its name contains "speed"
  TemplateRef finishTemplate{"finish"};          // has a child "frame"
  Ref<GameObject> itemMoneyInstance, itemTimeInstance, itemCristalInstance;
  Ref<GameObject> finishInstance;
  std::vector<Ref<GameObject>> activeSigns;  // live signs and the finish line
  std::vector<float> xPosLane{-21, -7, 7, 21};
  float zTopSpawn = 700;             // world units ahead of the bike
  float distanceFromTopSpawn = 195;  // the same in metres of race distance
  float signSpawnRate = 400;         // metres between sign pairs
  int levelItemsMoney = 5;           // money items still allowed in this race
  int itemMoneyToSpawn = 0, itemTimeToSpawn = 0, itemCristalToSpawn = 0;
  float itemTimeSpawnRate = 50;  // metres between time items
  float distanceLastItemSpawn = 0;
  bool hasCristal = false;
  float distanceToSpawnCristal = 0;

  void SetItemsData();
  void CheckHasCristal();
  void SetDistanceToSpawnCristal();
  void CheckDeleteSign();
  void CheckSpawnFinish();
  void CheckSpawnSpeedLimitSign();
  void CheckSpawnItem();
  void CheckDeleteItem();
  void UpdateItems();
  void SpawnItem(const std::string& item);
  void SpawnSpeedLimitSign(const std::string& side);
  void SpawnFinish();
  void DeleteSign(int index);
  bool IsFinalDistanceToSpawn() const;
  bool IsHalfDistance() const;
  bool IsDistanceToSpawn() const;
  bool JustSpawnedItem() const;

  // A fresh copy of a template at x and z along the road, keeping the height and rotation
  // the template itself has; null (with a log line) when there is no such template.
  static GameObject* PlaceTemplate(const TemplateRef& templ, float x, float z);

 private:
  // The bike is made by the race's own start, which may come after ours: look again in the
  // updates (when every start has run) until it is there, and say once if it never comes.
  void FindBike(bool reportMissing);
  float BikeZ() const;
  void CheckTileData();
  int DrawTileIndex() const;

  // The tunnel's two ends in each live tile, found once per tile: the signs ask every frame.
  struct TunnelEnds {
    ObjectId tile;
    bool hasStart = false, hasEnd = false;
    Ref<GameObject> start, end;
  };
  const TunnelEnds& TunnelEndsOf(size_t tileIndex) const;
  mutable std::vector<TunnelEnds> tunnelEnds_;

  Ref<Bike> bikeClass_;
  Ref<Camera> mainCamera_;  // what the items turn to face
  bool reportedNoBike_ = false;
  bool reportedNoTiles_ = false;
};

}  // namespace motovia
