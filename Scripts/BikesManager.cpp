/*
 * Runs the garage screen and answers questions about bikes: catalogue data, prices, upgrades and
 * ownership. Two numberings run through it: the bike number, which indexes the catalogue and
 * builds the save keys, and the garage position, which orders the screen; arrBikeOrdened maps
 * position to bike, and GetBikeOrdened maps back. Ownership and upgrades are kept as text in
 * DataManager::dicBikes and parsed on each query. Start loads the save, fills the order, then
 * builds the pages, and each step relies on the one before.
 */
#include "Scripts/BikesManager.h"

#include <charconv>
#include <optional>

#include "Scripts/AudioManager.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BtBike.h"
#include "Scripts/DataManager.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PagedGrid.h"
#include "Scripts/PopupManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/CharConv.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {

// A dictionary value as a 32-bit integer; nothing when it is not one.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "12" gives 12, while "12a" stops before the end and gives
  // nothing, as does an empty string.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Gives the same empty result for a missing key and for a value that isn't a number, so callers
// treat both as not owned.
std::optional<int> StoredInt(const std::string& key) {
  const auto found = DataManager::dicBikes.find(key);
  if (found == DataManager::dicBikes.end()) return std::nullopt;
  return ParseInt(found->second);
}

}  // namespace

// Bike number, garage position, name, year, cylinders, image, price.
const std::array<BikeEntry, BikesManager::kBikes> BikesManager::kCatalogue = {{
    {7, "Street 250", "2020", "1", "street250", 11000},
    {14, "Naked 600", "2014", "4", "naked600", 30000},
    {12, "Trail 660", "2014", "1", "trail660", 18000},
    {1, "Street 110", "2018", "1", "street110", 2000},
    {3, "Scooter 150", "2021", "1", "scooter150", 7000},
    {13, "Cruiser 883", "2018", "2", "cruiser883", 18000},
    {9, "Trail 300", "2021", "1", "trail300", 13000},
    {5, "Street 160", "2021", "1", "street160", 7000},
    {20, "Trail 1200", "2019", "3", "trail1200", 50000},
    {18, "Naked 1000", "2015", "4", "naked1000", 45000},
    {2, "Street 125", "2021", "1", "street125", 4000},
    {11, "Sport 400", "2020", "2", "sport400", 15000},
    {16, "Naked 1250", "2012", "4", "naked1250", 38000},
    {15, "Naked 600 B", "2014", "4", "naked600b", 35000},
    {19, "Trail 800", "2018", "2", "trail800", 45000},
    {24, "Sport 1000", "2013", "4", "sport1000", 80000},
    {6, "Trail 160", "2018", "1", "trail160", 8000},
    {21, "Retro 1000", "1980", "6", "retro1000", 55000},
    {22, "Trail 1250", "2020", "2", "trail1250", 60000},
    {26, "Supersport 1000", "2019", "4", "supersport1000", 140000},
    {4, "Street 150", "2008", "1", "street150", 6000},
    {25, "Sport 1100", "2020", "4", "sport1100", 90000},
    {10, "Naked 300", "2021", "2", "naked300", 14000},
    {8, "Street 300", "2015", "1", "street300", 13000},
    {23, "Cruiser 2500", "2021", "3", "cruiser2500", 80000},
    {17, "Sport 600", "2012", "4", "sport600", 45000},
}};

// Accepts any number, so the price, name and description lookups never index outside the table.
const BikeEntry& BikesManager::Entry(int bike) {
  // A number outside the catalogue reads as bike 1, the "Street 250" at 11000.
  if (bike < 1 || bike > kBikes) return kCatalogue[0];
  return kCatalogue[static_cast<std::size_t>(bike - 1)];
}

// The list gets one slot per bike template, not per catalogue entry. With fewer templates the
// garage order is cut short; with more, the extra slots stay 0. Both cases are logged. allBikes
// has to be set first.
void BikesManager::SetArrBikeOrdened() {
  arrBikeOrdened.assign(static_cast<std::size_t>(std::max(allBikes, 0)), 0);
  for (std::size_t p = 0; p < arrBikeOrdened.size() && p < kGarageOrder.size(); ++p)
    arrBikeOrdened[p] = kGarageOrder[p];
  if (allBikes != kBikes)
    Debug::Log("BikesManager: " + std::to_string(allBikes) + " bike templates for " +
               std::to_string(kBikes) + " bikes in the garage order");
}

// Linear search that turns a bike number into its position counted from 1: a bike at index 6 gives
// 7. A result of 0 means the bike isn't in the list, which also happens while the list is still
// empty.
int BikesManager::GetBikeOrdened(int bike) {
  for (std::size_t p = 0; p < arrBikeOrdened.size(); ++p)
    if (arrBikeOrdened[p] == bike) return static_cast<int>(p) + 1;
  return 0;
}

float BikesManager::GetBikePrice(int bike) { return Entry(bike).price; }

std::string BikesManager::SetBikeName(int bike) { return Entry(bike).name; }

std::string BikesManager::SetBikeDescr(int bike) {
  const BikeEntry& entry = Entry(bike);
  const std::string cylinders = entry.cylinders;
  // The plural is made by adding "s" to the translated word, so bike 1 ends in "1" and the plain
  // word, and bike 2 in "4" and the word with "s".
  return Translate::GetTranslation("year") + " " + entry.year + " - " + cylinders + " " +
         Translate::GetTranslation("cylinder") + (cylinders == "1" ? "" : "s");
}

float BikesManager::GetUpgradePrice(int bike, const std::string& upgrade) {
  // Each known upgrade costs a tenth of the bike's price, rounded to a whole number: 1100 for bike
  // 1 at 11000. An unknown name doesn't fail but gets the flat price below.
  for (const char* known : kUpgrades)
    if (upgrade == known) return static_cast<float>(RoundToEven(GetBikePrice(bike) * 0.1f));
  return 9999;
}

void BikesManager::CheckBuyUpgrade(int bike, const std::string& upgrade, GameObject* label) {
  const float price = GetUpgradePrice(bike, upgrade);
  // Having exactly the price is enough to buy.
  if (DataManager::m >= price) {
    DataManager::ChangeMoney(-price);
    DataManager::allMoneySpent += price;
    curBike = bike;
    // Comes after the money changes because it also saves the game, so the balance and the spent
    // total are already updated by then.
    SaveUpgrade(bike, upgrade);
    PopupManager::ClosePopupUpgrade();
    // Garage entries are named by position, not by bike number, hence the conversion; LoadIcons
    // gives them these names. The entry is refreshed only after the upgrade has been stored.
    if (GameObject* entry = FindObject("btBike" + std::to_string(GetBikeOrdened(bike))))
      if (BtBike* btBike = entry->GetComponent<BtBike>()) btBike->SetBikeSpecs();
    AudioManager::Play("money", 1);
  } else if (label) {
    TxtAnimate::FlashText(*label, 50);
  }
}

void BikesManager::SaveUpgrade(int bike, const std::string& upgrade) {
  DataManager::dicBikes[UpgradeKey(bike, upgrade)] = "1";
  DataManager::SaveGame(false);
}

bool BikesManager::BikeHasUpgrade(int bike, const std::string& upgrade) {
  // Only a stored 1 counts as bought, unlike IsUnlocked, which accepts any number except 0.
  return StoredInt(UpgradeKey(bike, upgrade)) == 1;
}

// Returns the value unchanged without the upgrade and 10 % higher with it, so 200 becomes 220.
float BikesManager::GetUpgrade(int bike, const std::string& upgrade, float valueToUp) {
  if (!BikeHasUpgrade(bike, upgrade)) return valueToUp;
  return valueToUp + valueToUp * 0.1f;
}

bool BikesManager::IsUnlocked(int bike) {
  const std::optional<int> value = StoredInt(UnlockedKey(bike));
  return value && *value != 0;
}

// Looks only at bikes in the garage order, so the answer is false until SetArrBikeOrdened has
// filled it.
bool BikesManager::HasAnyBike() {
  for (int bike : arrBikeOrdened)
    if (IsUnlocked(bike)) return true;
  return false;
}

void BikesManager::Describe(TypeBuilder<BikesManager>& b) {
  b.Static("curBike", &curBike)
      .Static("bikeOrdened", &bikeOrdened)
      .Static("allBikes", &allBikes)
      .Static("arrBikeOrdened", &arrBikeOrdened);
  b.Field("levelHolder", &BikesManager::levelHolder)
      .Field("bikeIcon", &BikesManager::bikeIcon)
      .Field("btNext", &BikesManager::btNext)
      .Field("btPrev", &BikesManager::btPrev)
      .Field("psClass", &BikesManager::psClass)
      .Field("btIcon", &BikesManager::btIcon)
      .Field("thisCanvas", &BikesManager::thisCanvas)
      .Field("iconSpacing", &BikesManager::iconSpacing)
      .Field("panelDimensions", &BikesManager::panelDimensions)
      .Field("iconDimensions", &BikesManager::iconDimensions)
      .Field("amountPerPage", &BikesManager::amountPerPage)
      .Field("currentLevelCount", &BikesManager::currentLevelCount)
      .Field("txtMoney", &BikesManager::txtMoney);
  b.Method("SetArrBikeOrdened", &BikesManager::SetArrBikeOrdened)
      .Method("ClickBtNext", &BikesManager::ClickBtNext)
      .Method("ClickBtPrev", &BikesManager::ClickBtPrev);
}

// ---------------------------------------------------------------- the garage screen

void BikesManager::Start() {
  const BikeManager* manager = FindComponent<BikeManager>(true);
  // Without a BikeManager the count is 0, which leaves the garage without entries and bikeOrdened
  // at 0.
  allBikes = manager ? static_cast<int>(manager->bikes.size()) : 0;
  DataManager::LoadGame();
  DataManager::SetBikes();
  SetArrBikeOrdened();
  bikeOrdened = GetBikeOrdened(curBike);
  if (GameObject* money = FindObject("txtMoney")) txtMoney = money->GetComponent<Label>();
  PageSwiper::currentPage = bikeOrdened;
  // Sets psClass, which the scroll to the current bike and both button updates below read.
  SetPanelsIcons();
  if (Button* next = btNext.Get()) next->onClick.AddListener([this] { ClickBtNext(); });
  if (Button* prev = btPrev.Get()) prev->onClick.AddListener([this] { ClickBtPrev(); });
  StartRoutine(LoadCurBike());
  UpdateBtNext();
  UpdateBtPrev();
}

Routine BikesManager::LoadCurBike() {
  // Position 1 needs no scrolling, and 0 means the current bike isn't listed.
  if (bikeOrdened <= 1) co_return;
  co_await WaitSeconds(0.2f);
  if (PageSwiper* swiper = psClass.Get()) swiper->GoToPage(bikeOrdened);
}

void BikesManager::Update() {
  // Rewritten every frame, so a purchase shows up without any notice to this label.
  if (Label* money = txtMoney.Get()) money->text = "$ " + FloatToText(DataManager::m);
}

void BikesManager::ClickBtNext() {
  if (PageSwiper* swiper = psClass.Get()) swiper->GoToNextPage();
}

void BikesManager::ClickBtPrev() {
  if (PageSwiper* swiper = psClass.Get()) swiper->GoToPrevPage();
}

void BikesManager::UpdateBtNext() {
  PagedGrid::DimAtEnd(btNext, PagedGrid::IsLastPage(psClass.Get()));
}
void BikesManager::UpdateBtPrev() { PagedGrid::DimAtEnd(btPrev, PagedGrid::IsFirstPage()); }

void BikesManager::SetPanelsIcons() {
  btIcon = bikeIcon;
  GameObject* holder = levelHolder.Get();
  if (!holder) {
    Debug::Log("BikesManager: no levelHolder in the garage");
    return;
  }
  // Fills in the panel and icon sizes that LoadPanels and SetUpGrid use, so it has to run before
  // the pages are made.
  PagedGrid::Measure(*holder, btIcon, panelDimensions, iconDimensions);
  const int perPage = std::max(amountPerPage, 1);
  // Division rounded up: 26 bikes at 4 per page give 29 / 4 = 7 pages, the last one partly filled.
  LoadPanels((allBikes + perPage - 1) / perPage);
  psClass = holder->GetComponent<PageSwiper>();
}

void BikesManager::LoadPanels(int numberOfPanels) {
  PagedGrid::LoadPanels(
      levelHolder.Get(), numberOfPanels, panelDimensions.x, [&](GameObject& page, int p) {
        SetUpGrid(page);
        // Pages count from 1, and the last one takes only what is left: with 26 bikes and 24
        // entries already counted, it gets 2.
        const int count = p == numberOfPanels ? allBikes - currentLevelCount : amountPerPage;
        LoadIcons(count, page, p);
      });
}

void BikesManager::SetUpGrid(GameObject& panel) {
  // The page's entries in one row.
  PagedGrid::SetGrid(panel, iconDimensions, iconSpacing, amountPerPage);
}

void BikesManager::LoadIcons(int numberOfIcons, GameObject& parentObject, int panelNumber) {
  // Page p (from 1) holds the garage positions after the p - 1 pages before it.
  const int first = (panelNumber - 1) * std::max(amountPerPage, 1) + 1;
  // With 4 entries per page, page 3 starts at position 9. The callback gets the position counted
  // from 1, so the list is read at i - 1.
  PagedGrid::LoadIcons(btIcon, parentObject, first, numberOfIcons,
                       static_cast<int>(arrBikeOrdened.size()), currentLevelCount,
                       [](GameObject& entry, int i) {
                         entry.SetName("btBike" + std::to_string(i));
                         if (BtBike* btBike = entry.GetComponent<BtBike>()) {
                           btBike->bikeOrdened = i;
                           btBike->bike = arrBikeOrdened[static_cast<std::size_t>(i - 1)];
                         }
                       });
}

void BikesManager::Register(TypeRegistry& r) { r.Add<BikesManager>("BikesManager"); }

}  // namespace motovia
