// The bike catalogue: the 26 bikes' names, years, cylinders, prices and garage order, and
// the rules for buying bikes and their four upgrades. Ownership and upgrades live in
// DataManager::dicBikes ("bike4_unlocked" -> "1", "bike4_Speed" -> "1"). All of it is
// class-wide except SetArrBikeOrdened, which the garage's start calls on its controller.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Button;
class GameObject;
class Label;
class PageSwiper;
class TypeRegistry;

// One line of the catalogue.
struct BikeEntry {
  int position;  // in the garage, 1 first
  const char* name;
  const char* year;
  const char* cylinders;
  const char* image;
  float price;
};

class BikesManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<BikesManager>& b);

  static constexpr int kBikes = 26;
  // The four upgrades, each bought once per bike, each raising driving values by 10 %.
  static constexpr std::array<const char*, 4> kUpgrades = {"Speed", "Acceleration", "Brakes",
                                                           "Handling"};
  // Bike number n is kCatalogue[n - 1].
  static const std::array<BikeEntry, kBikes> kCatalogue;
  // Garage positions 1 to 26, by bike number.
  static constexpr std::array<int, kBikes> kGarageOrder = {4,  11, 5,  21, 8,  17, 1,  24, 7,
                                                           23, 12, 3,  6,  2,  14, 13, 26, 10,
                                                           15, 9,  18, 19, 25, 16, 22, 20};

  static inline int curBike = 4;      // the chosen bike, kept in the save file
  static inline int bikeOrdened = 0;  // garage position of curBike, set at each garage start
  static inline int allBikes = 0;     // number of bike templates, set at each garage start
  static inline std::vector<int> arrBikeOrdened;  // element p - 1: the bike at position p

  // Builds arrBikeOrdened, allBikes long, from the garage order.
  void SetArrBikeOrdened();

  static int GetBikeOrdened(int bike);  // 0 when not in arrBikeOrdened
  static float GetBikePrice(int bike);
  static std::string SetBikeName(int bike);
  // "Year 2020 - 1 Cylinder", in the current language.
  static std::string SetBikeDescr(int bike);
  // A tenth of the price, rounded; 9999 for a name that is no upgrade.
  static float GetUpgradePrice(int bike, const std::string& upgrade);
  // Buys the upgrade when the money suffices, else flashes label (the buy button's price).
  static void CheckBuyUpgrade(int bike, const std::string& upgrade, GameObject* label);
  static void SaveUpgrade(int bike, const std::string& upgrade);
  static bool BikeHasUpgrade(int bike, const std::string& upgrade);
  // valueToUp raised by 10 % when the bike has the upgrade.
  static float GetUpgrade(int bike, const std::string& upgrade, float valueToUp);
  static bool HasAnyBike();

  // "bike" + number + "_unlocked" reads as a non-zero integer.
  static bool IsUnlocked(int bike);
  static std::string UnlockedKey(int bike) { return "bike" + std::to_string(bike) + "_unlocked"; }
  static std::string UpgradeKey(int bike, const std::string& upgrade) {
    return "bike" + std::to_string(bike) + "_" + upgrade;
  }
  static const BikeEntry& Entry(int bike);  // the catalogue line; bike 1's for an unknown one

  static void Register(TypeRegistry& registry);

  // --- the garage screen, per scene: one bike per page, in garage order ---
  Ref<GameObject> levelHolder;  // scene: the strip of pages, one screen wide
  TemplateRef bikeIcon;         // scene: the garage entry, carrying a BtBike
  Ref<Button> btNext;
  Ref<Button> btPrev;
  Ref<PageSwiper> psClass;
  TemplateRef btIcon;  // bikeIcon, once the garage starts
  Ref<GameObject> thisCanvas;
  Vector2 iconSpacing{0, 0};
  Vector2 panelDimensions{0, 0};
  Vector2 iconDimensions{0, 0};
  int amountPerPage = 1;
  int currentLevelCount = 0;
  Ref<Label> txtMoney;

  void Start() override;
  void Update() override;
  void ClickBtNext();
  void ClickBtPrev();
  void UpdateBtNext();
  void UpdateBtPrev();
  void SetPanelsIcons();
  void LoadPanels(int numberOfPanels);
  void SetUpGrid(GameObject& panel);
  void LoadIcons(int numberOfIcons, GameObject& parentObject, int panelNumber);

 private:
  Routine LoadCurBike();
};

}  // namespace motovia
