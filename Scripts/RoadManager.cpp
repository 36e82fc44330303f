// The road that streams ahead of the bike. A fixed number of tiles of the level's theme
// live at a time: once the bike is half a tile past the oldest one, a new tile is laid at
// the far end and the oldest goes. The theme also picks the sky, the light and the fog;
// ten times a second the surface swaps to its blurred look at speed and back.
#include "Scripts/RoadManager.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Scripts/Bike.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "platform/core/Collider.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {

// Stands in when numberOfTiles is below 1. With the default length it gives 12 * 120 = 1440 units
// of road at the start.
constexpr int kDefaultNumberOfTiles = 12;
// Tiles laid ahead at once: a few times what the road needs to reach the far clip plane.
constexpr int kMaxNumberOfTiles = 48;
constexpr float kDefaultTileLength = 120;
// The sky template's children are looked up as "sky1" to "sky6"; a new variant needs this count
// raised, or CreateSky will not switch it off.
constexpr int kSkyVariants = 6;
// The sky rides this far ahead of the bike so its dome always covers the horizon.
constexpr float kSkyAhead = 400;
// At this speed and above the surface shows its blurred look.
constexpr float kBlurSpeed = 50;

// Takes channels from 0 to 255 and scales them to 0 to 1 with full alpha, so 255, 230, 220 becomes
// about 1, 0.90, 0.86.
Color Rgb(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// Renderers may hand out per-object copies of a material named "X (Instance)".
std::string_view BaseMaterialName(std::string_view name) {
  constexpr std::string_view kSuffix = " (Instance)";
  // "roadB (Instance)" becomes "roadB", and a name without the suffix comes back unchanged. One
  // suffix at most is cut. The result is a view into the caller's text, so it must not outlive
  // that text.
  if (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix)
    name.remove_suffix(kSuffix.size());
  return name;
}

// Gives null when the tile is gone, has no child "track", or that child has no mesh renderer. Both
// callers skip such a tile.
MeshRenderer* TrackRenderer(const Ref<GameObject>& tile) {
  if (!tile) return nullptr;
  Transform* track = tile->transform().Find("track");
  return track ? track->gameObject().GetComponent<MeshRenderer>() : nullptr;
}

// Levels count from 1 and the list from 0, so level 1 reads entry 0. A level outside the list is
// not one-way, and IsTwoWayLevel refuses it as well.
bool IsOneWayLevel() {
  const int index = LevelManager::level - 1;
  if (index < 0 || index >= static_cast<int>(LevelManager::levelsWays.size())) return false;
  return LevelManager::levelsWays[static_cast<size_t>(index)] == 1;
}

}  // namespace

// The fields of the items, signs and finish line, described with the rest.
static void DescribeItems(TypeBuilder<RoadManager>& b);

void RoadManager::Describe(TypeBuilder<RoadManager>& b) {
  // Numberless working state such as bikeClass_ and tunnelEnds_ is not described here; it is found
  // again at run time. CheckTileData tests just the lower bound of numberOfTiles, while the upper
  // one is passed to Count below.
  b.Static("instance", &instance);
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
      .Count("numberOfTiles", &RoadManager::numberOfTiles, kMaxNumberOfTiles)
      .Field("tileLength", &RoadManager::tileLength)
      .Field("zSpawn", &RoadManager::zSpawn)
      .Field("skyTransform", &RoadManager::skyTransform)
      .Field("skyInstance", &RoadManager::skyInstance)
      .Field("theme", &RoadManager::theme)
      .Field("myLight", &RoadManager::myLight);
  DescribeItems(b);
}

// Set in Awake so that the static GetTrackBoundX can reach this object before falling back to a
// search of the scene by name.
void RoadManager::Awake() { instance = this; }

// The order matters: the tile count and length must be valid, and the theme chosen and its
// templates filtered, before CreateStartRoad lays anything. The sky, light and camera steps read
// the theme too. A missing bike is not reported yet, because Update keeps looking for it.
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

// The road moves first so that the tunnel tests for signs see the newest tile. Old signs go before
// new ones are considered, since a pair is laid only when the list is empty. The finish comes
// before the signs because it joins that same list and so holds back a further pair.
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
  // An object found in the scene replaces a bike already set in the field; if none is found, the
  // one that was set is kept.
  if (GameObject* found = FindObject("bike")) bike = found;
  if (bike) {
    bikeClass_ = bike->GetComponent<Bike>();
    return;
  }
  // Update calls this every frame while the bike is missing, so the flag limits the message to
  // one.
  if (reportMissing && !reportedNoBike_) {
    reportedNoBike_ = true;
    Debug::Log("RoadManager: no scene object \"bike\"; the road stays where it starts");
  }
}

// Without a bike everything is measured from z = 0, so callers need no check of their own.
float RoadManager::BikeZ() const { return bike ? bike->transform().position().z : 0.0f; }

void RoadManager::CheckTileData() {
  if (numberOfTiles < 1) {
    Debug::Log("RoadManager: numberOfTiles " + std::to_string(numberOfTiles) +
               " is not positive; using " + std::to_string(kDefaultNumberOfTiles));
    numberOfTiles = kDefaultNumberOfTiles;
  }
  // Written as a negated comparison so that NaN is caught as well as zero and negatives; the
  // second test catches infinity. A length of zero would lay every tile in the same place, since
  // zSpawn would not advance.
  if (!(tileLength > 0) || !std::isfinite(tileLength)) {
    Debug::Log("RoadManager: tileLength is not a positive length; using " +
               std::to_string(static_cast<int>(kDefaultTileLength)));
    tileLength = kDefaultTileLength;
  }
}

// The upper bound is taken as exclusive. An empty list is not handled here, because SpawnTile
// checks the index against the list before using it.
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
  // Each block of ten levels shares a theme through integer division: level 10 gives 9 / 10 + 1 =
  // 1, level 11 gives 2, level 37 gives 4 and level 70 gives 7.
  theme = (level - 1) / 10 + 1;
}

void RoadManager::SetRoadTiles() {
  // The chosen list is copied, so the filtering below leaves the theme's own list as it was. Theme
  // 1 and any value outside 2 to 7 take the lake tiles.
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
  // If every name is dropped the list ends up empty; SpawnTile then reports it once and
  // CheckDeleteRoad does nothing.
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
  // The position is zSpawn units along this object's forward axis from the world origin; the
  // object's own position is not added.
  const Vector3 position = transform().forward() * zSpawn;
  GameObject* tile = Instantiate(tileTemplates[static_cast<size_t>(tileIndex)], position,
                                 transform().eulerAngles());
  // Returning before zSpawn advances means a tile that could not be made leaves no gap: the next
  // one is laid in the same place.
  if (!tile) return;
  // One-way levels replace the surface the template came with by roadB. ChangeRoadMaterial later
  // goes by the material's name, so it swaps these tiles to roadBBlur rather than roadBlur.
  if (IsOneWayLevel()) {
    if (MeshRenderer* surface = TrackRenderer(tile->ref())) surface->material = roadB;
  }
  activeTiles.push_back(tile->ref());
  zSpawn += tileLength;
}

void RoadManager::DeleteTile() {
  if (activeTiles.empty()) return;
  // The object may already be gone, but its entry is still removed below so that the list keeps
  // moving. SpawnTile appends at the back, which makes the front the oldest tile.
  if (GameObject* oldest = activeTiles.front().Get()) Destroy(*oldest);
  activeTiles.erase(activeTiles.begin());
}

void RoadManager::CreateStartRoad() {
  // The first tile is the first template left after filtering, so the start looks the same on each
  // run; the others are drawn at random.
  for (int i = 0; i < numberOfTiles; ++i) SpawnTile(i == 0 ? 0 : DrawTileIndex());
}

void RoadManager::CheckDeleteRoad() {
  if (tileTemplates.empty()) return;
  const float z = BikeZ();
  // With 12 tiles of 120 units and zSpawn starting from 0, zSpawn is 1440 after the start, so the
  // test is z - 60 > 0 and passes beyond z = 60. The new tile moves zSpawn to 1560 and the next
  // swap to z = 180. At most one tile is swapped per frame.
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
  // Themes 3 to 6 show the variant of their own number, theme 7 shares sky2 with theme 2, and
  // anything else shows sky1.
  int shown = 1;
  if (theme >= 3 && theme <= 6)
    shown = theme;
  else if (theme == 2 || theme == 7)
    shown = 2;
  // The unwanted variants are switched off and the shown one is left as the template has it, so it
  // must be active in the template. Variants the template lacks are skipped.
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
  // The light may be missing: the two helpers then do nothing, while the fog and ambient colours
  // are still set. Themes without a case keep the scene's own lighting.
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
    // This theme changes only the strength and the ambient colour; the light's angles and the fog
    // colour stay as the scene has them.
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

// Surfaces are recognised by material name, so a tile with any other material is left alone and
// repeated calls change nothing further. Without a bike the speed counts as 0 and the sharp look
// is used. A tile laid at high speed starts sharp and is blurred at the next tick.
void RoadManager::ChangeRoadMaterial() {
  const float speed = bikeClass_ ? bikeClass_->speed : 0.0f;
  const bool blurred = speed >= kBlurSpeed;
  for (const Ref<GameObject>& tile : activeTiles) {
    MeshRenderer* surface = TrackRenderer(tile);
    if (!surface) continue;
    // This view points into the name of the material that is replaced below, so it must not be
    // read after an assignment. The else-if chains see to that.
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

// Caches the two tunnel markers of each tile so that they are not searched for by name on every
// test. Slots run parallel to activeTiles, so tileIndex must be within that list, and the returned
// reference holds only until the cache is next resized.
const RoadManager::TunnelEnds& RoadManager::TunnelEndsOf(size_t tileIndex) const {
  if (tunnelEnds_.size() != activeTiles.size()) tunnelEnds_.resize(activeTiles.size());
  TunnelEnds& ends = tunnelEnds_[tileIndex];
  const GameObject* tile = activeTiles[tileIndex].Get();
  // When the oldest tile goes, the others move down a slot, so the stored id no longer matches and
  // the slot is filled again. The flags tell a tile that has no marker, which needs no new search,
  // from one whose marker has since been destroyed, which does.
  const bool known = tile && ends.tile == tile->id() && ends.hasStart == bool(ends.start) &&
                     ends.hasEnd == bool(ends.end);
  if (!known && tile) {
    const Transform* start = tile->transform().Find("tunnelStart");
    const Transform* end = tile->transform().Find("tunnelEnd");
    ends.tile = tile->id();
    ends.start = start ? &start->gameObject() : nullptr;
    ends.end = end ? &end->gameObject() : nullptr;
    ends.hasStart = start != nullptr;
    ends.hasEnd = end != nullptr;
  }
  return ends;
}

// A position counts as inside when it lies between both markers of some live tile, ends included.
// A tile with just one marker is no tunnel.
bool RoadManager::IsInTunnel(float posZ) const {
  for (size_t i = 0; i < activeTiles.size(); ++i) {
    if (!activeTiles[i]) continue;
    const TunnelEnds& ends = TunnelEndsOf(i);
    const GameObject* start = ends.start.Get();
    if (!start) continue;
    const GameObject* end = ends.end.Get();
    if (!end) continue;
    const float a = start->transform().position().z;
    const float b = end->transform().position().z;
    // The markers may stand in either order along the road: ends at 900 and 800 give the range 800
    // to 900.
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    if (posZ >= low && posZ <= high) return true;
  }
  return false;
}

// Takes the oldest live tile without measuring distances, relying on CheckDeleteRoad to keep that
// tile near the bike.
GameObject* RoadManager::GetClosestTrack() const {
  if (activeTiles.empty() || !activeTiles.front()) return nullptr;
  Transform* track = activeTiles.front()->transform().Find("track");
  return track ? &track->gameObject() : nullptr;
}

float RoadManager::GetTrackBoundX(const std::string& direction) {
  if (direction != "right" && direction != "left") return 0;
  RoadManager* roadManager = instance.Get();
  // Covers calls made while no instance is set. If no road, track or collider turns up, the bound
  // is 0.
  if (!roadManager) {
    GameObject* roadObject = FindObject("RoadManager");
    roadManager = roadObject ? roadObject->GetComponent<RoadManager>() : nullptr;
  }
  GameObject* track = roadManager ? roadManager->GetClosestTrack() : nullptr;
  BoxCollider* collider = track ? track->GetComponent<BoxCollider>() : nullptr;
  if (!collider) return 0;
  // The usable road is the surface's width less 2.5 units on each side.
  const float halfWidth = collider->bounds().extents().x;
  // Half-extents of 10 make a road 20 wide, so (20 - 5) / 2 = 7.5, returned as 7.5 or -7.5. The
  // collider's centre is not added, so the road is taken to be centred on x = 0.
  const float usable = (2 * halfWidth - 5) / 2;
  return direction == "right" ? usable : -usable;
}

// ================================================================ items, signs, finish
//
// Everything here appears zTopSpawn (700 units, about 195 m) ahead of the bike. Distances
// are whole metres of race distance; the spawn point's metre is the bike's plus 195.

static void DescribeItems(TypeBuilder<RoadManager>& b) {
  b.Field("itemMoney", &RoadManager::itemMoney)
      .Field("itemTime", &RoadManager::itemTime)
      .Field("itemCristal", &RoadManager::itemCristal)
      .Field("speedLimitSign", &RoadManager::speedLimitSign)
      .Field("finishTemplate", &RoadManager::finishTemplate)
      .Field("itemMoneyInstance", &RoadManager::itemMoneyInstance)
      .Field("itemTimeInstance", &RoadManager::itemTimeInstance)
      .Field("itemCristalInstance", &RoadManager::itemCristalInstance)
      .Field("finishInstance", &RoadManager::finishInstance)
      .Field("activeSigns", &RoadManager::activeSigns)
      .Field("xPosLane", &RoadManager::xPosLane)
      .Field("zTopSpawn", &RoadManager::zTopSpawn)
      .Field("distanceFromTopSpawn", &RoadManager::distanceFromTopSpawn)
      .Field("signSpawnRate", &RoadManager::signSpawnRate)
      .Field("levelItemsMoney", &RoadManager::levelItemsMoney)
      .Field("itemMoneyToSpawn", &RoadManager::itemMoneyToSpawn)
      .Field("itemTimeToSpawn", &RoadManager::itemTimeToSpawn)
      .Field("itemCristalToSpawn", &RoadManager::itemCristalToSpawn)
      .Field("itemTimeSpawnRate", &RoadManager::itemTimeSpawnRate)
      .Field("distanceLastItemSpawn", &RoadManager::distanceLastItemSpawn)
      .Field("hasCristal", &RoadManager::hasCristal)
      .Field("distanceToSpawnCristal", &RoadManager::distanceToSpawnCristal);
}

namespace {
// Items and signs this far behind the bike are gone for good.
constexpr float kBehindBikeItems = 100;
// Items keep at least this many metres of race distance apart.
constexpr float kItemSpacing = 50;
// Signs stand this far outside the road's edges.
constexpr float kSignOutside = 4;
// SpawnFinish uses this in place of the height PlaceTemplate keeps from the template.
constexpr float kFinishHeight = -10;
constexpr float kSignPitch = -90;
constexpr int kDefaultItemsMoney = 5;

bool IsTimedMode() { return LevelManager::gameMode == 2 || LevelManager::gameMode == 3; }

// Not the opposite of IsOneWayLevel: for a level outside the list, or an entry that is neither 1
// nor 2, both are false.
bool IsTwoWayLevel() {
  const int index = LevelManager::level - 1;
  if (index < 0 || index >= static_cast<int>(LevelManager::levelsWays.size())) return false;
  return LevelManager::levelsWays[static_cast<size_t>(index)] == 2;
}

// Angles that turn an object's forward axis towards a direction, world up kept up.
Vector3 AnglesLookingAlong(Vector3 direction) {
  const float length = glm::length(direction);
  // An object exactly at the eye gives no direction; zero angles avoid a division by zero, and the
  // negated test catches NaN too.
  if (!(length > 0)) return {0, 0, 0};
  const Vector3 d = direction / length;
  // Looking up is a negative pitch: straight up gives -90 degrees, and a direction along +x gives
  // a yaw of 90. The clamp matters because rounding can push the value just past 1, where asin
  // yields NaN.
  const float pitch = std::asin(std::clamp(-d.y, -1.0f, 1.0f));
  const float yaw = std::atan2(d.x, d.z);
  return glm::degrees(Vector3(pitch, yaw, 0));
}
}  // namespace

GameObject* RoadManager::PlaceTemplate(const TemplateRef& templ, float x, float z) {
  Engine& engine = Engine::Current();
  // Built first and awoken after: the copy keeps its template's own height and rotation.
  GameObject* object =
      templ.empty() ? nullptr : engine.library().BuildTemplate(engine, templ.name, nullptr);
  if (!object) {
    Debug::Log("no template named \"" + templ.name + "\" to place on the road");
    return nullptr;
  }
  const Vector3 own = object->transform().localPosition();
  // The place is set before the object is awoken, so code that runs on waking already finds it at
  // its final position. Only x and z are replaced.
  object->transform().SetLocalPosition({x, own.y, z});
  engine.AwakenTree(*object);
  return object;
}

void RoadManager::SetItemsData() {
  const int index = LevelManager::level - 1;
  if (index >= 0 && index < static_cast<int>(LevelManager::levelsItemMoney.size())) {
    levelItemsMoney = LevelManager::levelsItemMoney[static_cast<size_t>(index)];
  } else {
    Debug::Log("RoadManager: no money items listed for level " +
               std::to_string(LevelManager::level) + "; allowing " +
               std::to_string(kDefaultItemsMoney));
    levelItemsMoney = kDefaultItemsMoney;
  }
  // Timed modes override whatever rate was set in the field.
  if (IsTimedMode()) itemTimeSpawnRate = 500;
}

void RoadManager::CheckHasCristal() {
  const int draw = Random::Range(1, 3);
  // Mode 3 has a cristal in every race, whatever is drawn; other modes need a draw of 1.
  if (LevelManager::gameMode == 3 || draw == 1) {
    hasCristal = true;
    SetDistanceToSpawnCristal();
    Debug::Log("has Cristal at: " + FloatToText(distanceToSpawnCristal));
  } else {
    Debug::Log("no Cristal");
  }
}

void RoadManager::SetDistanceToSpawnCristal() {
  // Somewhere between the middle of the level and 195 m before its end.
  const float half = LevelManager::levelDistance * 0.5f;
  distanceToSpawnCristal =
      static_cast<float>(RoundToEven(half + Random::Range(0.0f, half - distanceFromTopSpawn)));
}

bool RoadManager::IsFinalDistanceToSpawn() const {
  // For a level of 2000 m this turns true at 1805 m. From then on no new item is requested and the
  // finish may be laid.
  return LevelManager::levelDistance <= Game::distance + distanceFromTopSpawn;
}

bool RoadManager::IsHalfDistance() const {
  return Game::distance + distanceFromTopSpawn >= LevelManager::levelDistance * 0.5f;
}

bool RoadManager::IsDistanceToSpawn() const {
  const float d = Game::distance;
  // With a rate of 500 this holds from 501 to 505 m, from 1001 to 1005 m and so on. A window
  // rather than one exact metre allows for frames that skip a metre, and the last test rules out
  // the first few metres of the race.
  const float r = std::fmod(d, itemTimeSpawnRate);
  return r >= 1 && r <= 5 && d >= itemTimeSpawnRate;
}

bool RoadManager::JustSpawnedItem() const {
  // After an item at 600 m, the next may come from 650 m on.
  return Game::distance - distanceLastItemSpawn < kItemSpacing;
}

void RoadManager::CheckSpawnItem() {
  const float d = Game::distance;
  // These flags are requests that stay raised until the item is placed, so a time item whose short
  // window passes during the spacing is delayed, not lost. A request still open when the final
  // stretch begins can be met there too.
  if (!IsFinalDistanceToSpawn()) {
    if (!itemMoneyInstance && IsHalfDistance()) itemMoneyToSpawn = 1;
    if (IsTimedMode() && !itemTimeInstance && IsDistanceToSpawn()) itemTimeToSpawn = 1;
    if (hasCristal && distanceToSpawnCristal <= d + distanceFromTopSpawn) itemCristalToSpawn = 1;
  }
  // One item per frame at most: each placement restarts the 50 m spacing.
  if (itemMoneyToSpawn != 0 && !JustSpawnedItem() && levelItemsMoney > 0) {
    SpawnItem("money");
    itemMoneyToSpawn = 0;
    levelItemsMoney -= 1;
  }
  if (itemTimeToSpawn != 0 && !JustSpawnedItem()) {
    SpawnItem("time");
    itemTimeToSpawn = 0;
  }
  if (itemCristalToSpawn != 0 && !JustSpawnedItem()) {
    SpawnItem("cristal");
    itemCristalToSpawn = 0;
  }
}

void RoadManager::SpawnItem(const std::string& item) {
  const float x =
      xPosLane.empty()
          ? 0.0f
          : xPosLane[static_cast<size_t>(Random::Range(0, static_cast<int>(xPosLane.size())))];
  // Stamped before the item is made, so a template that cannot be built is tried again after the
  // spacing, not on every frame.
  distanceLastItemSpawn = Game::distance;
  const TemplateRef* templ = nullptr;
  Ref<GameObject>* live = nullptr;
  std::string name;
  if (item == "money") {
    templ = &itemMoney;
    live = &itemMoneyInstance;
    name = "itemMoney";
  } else if (item == "time") {
    templ = &itemTime;
    live = &itemTimeInstance;
    name = "itemTime";
  } else if (item == "cristal") {
    templ = &itemCristal;
    live = &itemCristalInstance;
    name = "itemCristal";
  } else {
    Debug::Log("RoadManager: no item of the kind \"" + item + "\"");
    return;
  }
  if (GameObject* made = PlaceTemplate(*templ, x, BikeZ() + zTopSpawn)) {
    made->SetName(name);
    *live = made;
  }
  if (item == "cristal") hasCristal = false;  // one cristal per race at most
}

void RoadManager::UpdateItems() {
  const Ref<GameObject>* items[] = {&itemMoneyInstance, &itemTimeInstance, &itemCristalInstance};
  // With no live item there is nothing to turn, and the camera search is skipped as well.
  if (!itemMoneyInstance && !itemTimeInstance && !itemCristalInstance) return;
  // The scene's camera is looked for once, not every frame.
  if (!mainCamera_) mainCamera_ = FindComponent<Camera>();
  const Camera* camera = mainCamera_.Get();
  if (!camera) return;
  const Vector3 eye = camera->transform().position();
  for (const Ref<GameObject>* live : items)
    if (GameObject* item = live->Get())
      item->transform().SetEulerAngles(AnglesLookingAlong(eye - item->transform().position()));
}

void RoadManager::CheckDeleteItem() {
  const float bikeZ = BikeZ();
  // The cristal stays until it is picked up or the race ends.
  for (Ref<GameObject>* live : {&itemTimeInstance, &itemMoneyInstance}) {
    GameObject* item = live->Get();
    // An item at z = 500 goes once the bike is past 600. The reference is cleared at once, so
    // CheckSpawnItem sees a free slot on the next frame.
    if (item && bikeZ - item->transform().position().z > kBehindBikeItems) {
      Destroy(*item);
      live->Reset();
    }
  }
}

void RoadManager::CheckSpawnSpeedLimitSign() {
  // The whole list must be empty, so the last pair has to be gone before another is laid; a
  // multiple reached too early is passed over. The rate test also keeps zero and NaN away from
  // fmod.
  if (!activeSigns.empty() || !(signSpawnRate > 0)) return;
  // An exact comparison works because the distance is in whole metres. A rate of 300 gives 0, 300,
  // 600 and so on, with the start included.
  if (std::fmod(Game::distance, signSpawnRate) != 0) return;
  if (IsInTunnel(BikeZ() + zTopSpawn)) return;
  SpawnSpeedLimitSign("right");
  SpawnSpeedLimitSign("left");
}

void RoadManager::SpawnSpeedLimitSign(const std::string& side) {
  float x = 0;
  float yaw = 0;
  if (side == "right") {
    // With a road bound of 7.5 the signs stand at x = 11.5 and -11.5; if no track is found the
    // bound is 0 and they stand at 4 and -4.
    x = GetTrackBoundX("right") + kSignOutside;
  } else if (side == "left") {
    x = GetTrackBoundX("left") - kSignOutside;
    // On a two-way road the left sign faces the oncoming traffic.
    if (IsTwoWayLevel()) yaw = 180;
  } else {
    return;
  }
  GameObject* sign = PlaceTemplate(speedLimitSign, x, BikeZ() + zTopSpawn);
  if (!sign) return;
  activeSigns.push_back(sign->ref());
  // Replaces the rotation that PlaceTemplate kept from the template.
  sign->transform().SetLocalEulerAngles({kSignPitch, yaw, 0});
}

void RoadManager::CheckDeleteSign() {
  const float bikeZ = BikeZ();
  // Runs from the back because DeleteSign erases from this same list: the entries still to be
  // visited keep their indices.
  for (int i = static_cast<int>(activeSigns.size()) - 1; i >= 0; --i) {
    const GameObject* sign = activeSigns[static_cast<size_t>(i)].Get();
    if (!sign) {
      activeSigns.erase(activeSigns.begin() + i);
      continue;
    }
    const float z = sign->transform().position().z;
    // A tunnel tile laid after the sign may have swallowed its place.
    const bool inTunnel = sign->name().find("speed") != std::string::npos && IsInTunnel(z);
    // The finish is in this list too. The name test spares it from the tunnel rule, as SpawnFinish
    // lets it stand in a tunnel with its frame hidden, but it still goes once it is 100 units
    // behind.
    if (bikeZ - z > kBehindBikeItems || inTunnel) DeleteSign(i);
  }
}

void RoadManager::DeleteSign(int index) {
  if (index < 0 || index >= static_cast<int>(activeSigns.size())) return;
  if (GameObject* sign = activeSigns[static_cast<size_t>(index)].Get()) Destroy(*sign);
  activeSigns.erase(activeSigns.begin() + index);
}

void RoadManager::CheckSpawnFinish() {
  // A live finish blocks a second one, and an empty template, which SpawnFinish also leaves behind
  // after a failure, ends the attempts.
  if (finishInstance || finishTemplate.empty() || Game::raceFinish || !IsFinalDistanceToSpawn())
    return;
  SpawnFinish();
}

void RoadManager::SpawnFinish() {
  const float z = BikeZ() + zTopSpawn;
  GameObject* finish = PlaceTemplate(finishTemplate, 0, z);
  if (!finish) {
    finishTemplate = {};  // said once; the race is won by distance all the same
    return;
  }
  finish->transform().SetLocalPosition({0, kFinishHeight, z});
  finishInstance = finish;
  // Listing it with the signs gives it the same clean-up behind the bike, and while it is listed
  // no new pair of signs is laid.
  activeSigns.push_back(finish->ref());
  // In a tunnel the child "frame" is hidden and the rest of the finish stays; a template without
  // that child is left as it is.
  if (IsInTunnel(z))
    if (Transform* frame = finish->transform().Find("frame")) frame->gameObject().SetActive(false);
}

}  // namespace motovia
