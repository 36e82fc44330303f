// The road that streams ahead of the bike. A fixed number of tiles of the level's theme
// live at a time: once the bike is half a tile past the oldest one, a new tile is laid at
// the far end and the oldest goes. The theme also picks the sky, the light and the fog;
// ten times a second the surface swaps to its blurred look at speed and back.
#include "Scripts/RoadManager.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Scripts/Bike.h"
#include "Scripts/LevelManager.h"
#include "platform/core/Collider.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {

constexpr int kDefaultNumberOfTiles = 12;
constexpr float kDefaultTileLength = 120;
constexpr int kSkyVariants = 6;
// The sky rides this far ahead of the bike so its dome always covers the horizon.
constexpr float kSkyAhead = 400;
// At this speed and above the surface shows its blurred look.
constexpr float kBlurSpeed = 50;

Color Rgb(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// Renderers may hand out per-object copies of a material named "X (Instance)".
std::string_view BaseMaterialName(std::string_view name) {
  constexpr std::string_view kSuffix = " (Instance)";
  if (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix)
    name.remove_suffix(kSuffix.size());
  return name;
}

MeshRenderer* TrackRenderer(const Ref<GameObject>& tile) {
  if (!tile) return nullptr;
  Transform* track = tile->transform().Find("track");
  return track ? track->gameObject().GetComponent<MeshRenderer>() : nullptr;
}

bool IsOneWayLevel() {
  const int index = LevelManager::level - 1;
  if (index < 0 || index >= static_cast<int>(LevelManager::levelsWays.size())) return false;
  return LevelManager::levelsWays[static_cast<size_t>(index)] == 1;
}

}  // namespace

void RoadManager::Describe(TypeBuilder<RoadManager>& b) {
  b.Field("bike", &RoadManager::bike)
      .Field("roadsLake", &RoadManager::roadsLake)
      .Field("roadsExpress", &RoadManager::roadsExpress)
      .Field("roadsDesert", &RoadManager::roadsDesert)
      .Field("roadsMontain", &RoadManager::roadsMontain)
      .Field("roadsFavela", &RoadManager::roadsFavela)
      .Field("roadsSertao", &RoadManager::roadsSertao)
      .Field("roadsBridge", &RoadManager::roadsBridge)
      .Field("tileTemplates", &RoadManager::tileTemplates)
      .Field("road", &RoadManager::road)
      .Field("roadB", &RoadManager::roadB)
      .Field("roadBlur", &RoadManager::roadBlur)
      .Field("roadBBlur", &RoadManager::roadBBlur)
      .Field("activeTiles", &RoadManager::activeTiles)
      .Field("numberOfTiles", &RoadManager::numberOfTiles)
      .Field("tileLength", &RoadManager::tileLength)
      .Field("zSpawn", &RoadManager::zSpawn)
      .Field("skyTransform", &RoadManager::skyTransform)
      .Field("skyInstance", &RoadManager::skyInstance)
      .Field("theme", &RoadManager::theme)
      .Field("myLight", &RoadManager::myLight);
}

void RoadManager::Start() {
  FindBike(false);
  SetItemsData();
  CheckTileData();
  SetTheme();
  SetRoadTiles();
  CreateStartRoad();
  CreateSky();
  SetLight();
  SetCamera();
  CheckHasCristal();
  CallEvery(0.0f, 0.1f, &RoadManager::SlowUpdate);
}

void RoadManager::Update() {
  if (!bike) FindBike(true);
  CheckDeleteRoad();
  CheckDeleteSign();
  CheckSpawnFinish();
  CheckSpawnSpeedLimitSign();
  CheckSpawnItem();
  CheckDeleteItem();
  UpdateSky();
  UpdateItems();
}

void RoadManager::SlowUpdate() { ChangeRoadMaterial(); }

void RoadManager::FindBike(bool reportMissing) {
  if (GameObject* found = FindObject("bike")) bike = found;
  if (bike) {
    bikeClass_ = bike->GetComponent<Bike>();
    return;
  }
  if (reportMissing && !reportedNoBike_) {
    reportedNoBike_ = true;
    Debug::Log("RoadManager: no scene object \"bike\"; the road stays where it starts");
  }
}

float RoadManager::BikeZ() const { return bike ? bike->transform().position().z : 0.0f; }

void RoadManager::CheckTileData() {
  if (numberOfTiles < 1) {
    Debug::Log("RoadManager: numberOfTiles " + std::to_string(numberOfTiles) +
               " is not positive; using " + std::to_string(kDefaultNumberOfTiles));
    numberOfTiles = kDefaultNumberOfTiles;
  }
  if (!(tileLength > 0) || !std::isfinite(tileLength)) {
    Debug::Log("RoadManager: tileLength is not a positive length; using " +
               std::to_string(static_cast<int>(kDefaultTileLength)));
    tileLength = kDefaultTileLength;
  }
}

int RoadManager::DrawTileIndex() const {
  return Random::Range(0, static_cast<int>(tileTemplates.size()));
}

void RoadManager::SetTheme() {
  const int level = LevelManager::level;
  if (level < 1 || level > 70) {
    Debug::Log("RoadManager: level " + std::to_string(level) +
               " has no theme; the lake road is laid");
    return;
  }
  theme = (level - 1) / 10 + 1;
}

void RoadManager::SetRoadTiles() {
  switch (theme) {
    case 2:
      tileTemplates = roadsExpress;
      break;
    case 3:
      tileTemplates = roadsDesert;
      break;
    case 4:
      tileTemplates = roadsMontain;
      break;
    case 5:
      tileTemplates = roadsFavela;
      break;
    case 6:
      tileTemplates = roadsSertao;
      break;
    case 7:
      tileTemplates = roadsBridge;
      break;
    default:
      tileTemplates = roadsLake;
      break;
  }
  // A name with no template behind it would leave holes in the road: lay the others.
  SceneLibrary& library = gameObject().engine().library();
  std::erase_if(tileTemplates, [this, &library](const TemplateRef& t) {
    if (library.HasTemplate(t.name)) return false;
    Debug::Log("RoadManager: theme " + std::to_string(theme) + " names the tile template \"" +
               t.name + "\", which does not exist; it is left out");
    return true;
  });
}

void RoadManager::SpawnTile(int tileIndex) {
  if (tileIndex < 0 || tileIndex >= static_cast<int>(tileTemplates.size())) {
    if (!reportedNoTiles_) {
      reportedNoTiles_ = true;
      Debug::Log("RoadManager: theme " + std::to_string(theme) +
                 " has no tile templates; no road can be laid");
    }
    return;
  }
  const Vector3 position = transform().forward() * zSpawn;
  GameObject* tile = Instantiate(tileTemplates[static_cast<size_t>(tileIndex)], position,
                                 transform().eulerAngles());
  if (!tile) return;
  if (IsOneWayLevel()) {
    if (MeshRenderer* surface = TrackRenderer(tile->ref())) surface->material = roadB;
  }
  activeTiles.push_back(tile->ref());
  zSpawn += tileLength;
}

void RoadManager::DeleteTile() {
  if (activeTiles.empty()) return;
  if (GameObject* oldest = activeTiles.front().Get()) Destroy(*oldest);
  activeTiles.erase(activeTiles.begin());
}

void RoadManager::CreateStartRoad() {
  for (int i = 0; i < numberOfTiles; ++i) SpawnTile(i == 0 ? 0 : DrawTileIndex());
}

void RoadManager::CheckDeleteRoad() {
  if (tileTemplates.empty()) return;
  const float z = BikeZ();
  if (z - tileLength * 0.5f > zSpawn - tileLength * static_cast<float>(numberOfTiles)) {
    SpawnTile(DrawTileIndex());
    DeleteTile();
  }
}

void RoadManager::CreateSky() {
  if (skyTransform.empty()) {
    Debug::Log("RoadManager: no sky template; the race has no sky");
    return;
  }
  GameObject* sky = Instantiate(skyTransform);
  if (!sky) return;
  skyInstance = sky;
  int shown = 1;
  if (theme >= 3 && theme <= 6)
    shown = theme;
  else if (theme == 2 || theme == 7)
    shown = 2;
  for (int n = 1; n <= kSkyVariants; ++n) {
    if (n == shown) continue;
    if (Transform* variant = sky->transform().Find("sky" + std::to_string(n)))
      variant->gameObject().SetActive(false);
  }
}

void RoadManager::UpdateSky() {
  if (GameObject* sky = skyInstance.Get())
    sky->transform().SetPosition(Vector3(0, 0, BikeZ() + kSkyAhead));
}

void RoadManager::SetLight() {
  Light* light = myLight.Get();
  auto setRotation = [light](Vector3 angles) {
    if (!light) return;
    Transform& t = light->transform();
    // A root light keeps the very angles it was given.
    if (t.parent())
      t.SetEulerAngles(angles);
    else
      t.SetLocalEulerAngles(angles);
  };
  auto setIntensity = [light](float intensity) {
    if (light) light->intensity = intensity;
  };
  switch (theme) {
    case 3:
    case 6:
      setIntensity(1);
      setRotation(Vector3(30, 140, 0));
      RenderSettings::fogColor = Rgb(255, 230, 220);
      RenderSettings::ambientLight = Rgb(160, 160, 160);
      break;
    case 4:
      setIntensity(0.8f);
      RenderSettings::ambientLight = Rgb(130, 130, 140);
      break;
    case 5:
    case 7:
      setIntensity(1);
      RenderSettings::ambientLight = Rgb(170, 170, 170);
      break;
    default:
      break;
  }
}

void RoadManager::SetCamera() {
  if (theme != 4) return;
  GameObject* cameraObject = FindObject("camera");
  Camera* camera = cameraObject ? cameraObject->GetComponent<Camera>() : nullptr;
  if (camera) camera->backgroundColor = Rgb(207, 208, 216);
}

void RoadManager::ChangeRoadMaterial() {
  const float speed = bikeClass_ ? bikeClass_->speed : 0.0f;
  const bool blurred = speed >= kBlurSpeed;
  for (const Ref<GameObject>& tile : activeTiles) {
    MeshRenderer* surface = TrackRenderer(tile);
    if (!surface) continue;
    const std::string_view look = BaseMaterialName(surface->material.name);
    if (blurred) {
      if (look == "roadB")
        surface->material = roadBBlur;
      else if (look == "road")
        surface->material = roadBlur;
    } else {
      if (look == "roadBBlur")
        surface->material = roadB;
      else if (look == "roadBlur")
        surface->material = road;
    }
  }
}

bool RoadManager::IsInTunnel(float posZ) const {
  for (const Ref<GameObject>& tile : activeTiles) {
    if (!tile) continue;
    const Transform* start = tile->transform().Find("tunnelStart");
    if (!start) continue;
    const Transform* end = tile->transform().Find("tunnelEnd");
    if (!end) continue;
    const float a = start->position().z;
    const float b = end->position().z;
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    if (posZ >= low && posZ <= high) return true;
  }
  return false;
}

GameObject* RoadManager::GetClosestTrack() const {
  if (activeTiles.empty() || !activeTiles.front()) return nullptr;
  Transform* track = activeTiles.front()->transform().Find("track");
  return track ? &track->gameObject() : nullptr;
}

float RoadManager::GetTrackBoundX(const std::string& direction) {
  if (direction != "right" && direction != "left") return 0;
  GameObject* roadObject = FindObject("RoadManager");
  RoadManager* roadManager = roadObject ? roadObject->GetComponent<RoadManager>() : nullptr;
  GameObject* track = roadManager ? roadManager->GetClosestTrack() : nullptr;
  BoxCollider* collider = track ? track->GetComponent<BoxCollider>() : nullptr;
  if (!collider) return 0;
  // The usable road is the surface's width less 2.5 units on each side.
  const float halfWidth = collider->bounds().extents().x;
  const float usable = (2 * halfWidth - 5) / 2;
  return direction == "right" ? usable : -usable;
}

}  // namespace motovia
