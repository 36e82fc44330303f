// The bike catalogue: every bike's line, the garage order, upgrade prices and effects, and
// buying bikes and upgrades through garage entries on a live engine, each purchase saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Scripts/BikeManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/BtBike.h"
#include "Scripts/DataManager.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/LaunchOptions.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/NrbfSaveRecord.h"
#include "platform/ui/Label.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// Each row holds what the catalogue should say about one bike, and the tests compare
// BikesManager's lookups with it. Positions count from 1 and use every number from 1 to 26 once,
// and every upgrade price is a tenth of the bike's price. CatalogueTest prepares the shared static
// catalogue state, and GarageTest adds a new game and one garage entry per bike, so purchases can
// be followed from the entry through the money and stored keys to the save file.
struct Line {
  int bike, position;
  const char* name;
  const char* year;
  const char* cylinders;
  float price, upgradePrice;
};

// The catalogue as the game's designer wrote it down.
const Line kLines[] = {
    {1, 7, "Street 250", "2020", "1", 11000, 1100},
    {2, 14, "Naked 600", "2014", "4", 30000, 3000},
    {3, 12, "Trail 660", "2014", "1", 18000, 1800},
    {4, 1, "Street 110", "2018", "1", 2000, 200},
    {5, 3, "Scooter 150", "2021", "1", 7000, 700},
    {6, 13, "Cruiser 883", "2018", "2", 18000, 1800},
    {7, 9, "Trail 300", "2021", "1", 13000, 1300},
    {8, 5, "Street 160", "2021", "1", 7000, 700},
    {9, 20, "Trail 1200", "2019", "3", 50000, 5000},
    {10, 18, "Naked 1000", "2015", "4", 45000, 4500},
    {11, 2, "Street 125", "2021", "1", 4000, 400},
    {12, 11, "Sport 400", "2020", "2", 15000, 1500},
    {13, 16, "Naked 1250", "2012", "4", 38000, 3800},
    {14, 15, "Naked 600 B", "2014", "4", 35000, 3500},
    {15, 19, "Trail 800", "2018", "2", 45000, 4500},
    {16, 24, "Sport 1000", "2013", "4", 80000, 8000},
    {17, 6, "Trail 160", "2018", "1", 8000, 800},
    {18, 21, "Retro 1000", "1980", "6", 55000, 5500},
    {19, 22, "Trail 1250", "2020", "2", 60000, 6000},
    {20, 26, "Supersport 1000", "2019", "4", 140000, 14000},
    {21, 4, "Street 150", "2008", "1", 6000, 600},
    {22, 25, "Sport 1100", "2020", "4", 90000, 9000},
    {23, 10, "Naked 300", "2021", "2", 14000, 1400},
    {24, 8, "Street 300", "2015", "1", 13000, 1300},
    {25, 23, "Cruiser 2500", "2021", "3", 80000, 8000},
    {26, 17, "Sport 600", "2012", "4", 45000, 4500},
};

class CatalogueTest : public EngineTest {
 protected:
  // The garage order lives in static state, so filling it through a temporary BikesManager is
  // enough for the static lookups the tests make later. The count of 26 is set before the order is
  // built.
  CatalogueTest() : EngineTest(MOTOVIA_SCENES_DIR) {
    Settings::CreateSelfInstance();
    BikesManager::allBikes = 26;
    BikesManager().SetArrBikeOrdened();
  }
};

TEST_F(CatalogueTest, EveryBikeAsTheCatalogueListsIt) {
  for (const Line& l : kLines) {
    EXPECT_EQ(BikesManager::SetBikeName(l.bike), l.name) << l.bike;
    EXPECT_EQ(BikesManager::GetBikePrice(l.bike), l.price) << l.bike;
    EXPECT_EQ(BikesManager::GetBikeOrdened(l.bike), l.position) << l.bike;
    // This checks the reverse lookup. Positions start at 1 and the array at 0, so bike 4 at
    // position 1 must sit in slot 0.
    EXPECT_EQ(BikesManager::arrBikeOrdened[static_cast<std::size_t>(l.position - 1)], l.bike);
    // Wrapping the expected value in std::string compares the text; two plain char pointers would
    // be compared by address.
    EXPECT_EQ(BikesManager::Entry(l.bike).year, std::string(l.year)) << l.bike;
    EXPECT_EQ(BikesManager::Entry(l.bike).cylinders, std::string(l.cylinders)) << l.bike;
    for (const char* upgrade : BikesManager::kUpgrades)
      EXPECT_EQ(BikesManager::GetUpgradePrice(l.bike, upgrade), l.upgradePrice) << l.bike;
  }
  EXPECT_EQ(BikesManager::arrBikeOrdened.size(), 26u);
}

TEST_F(CatalogueTest, OddNumbersAndNames) {
  // Numbers just outside 1 to 26 get bike 1's price and name, but position 0, which no real bike
  // has.
  for (int bike : {0, 27, -1}) {
    EXPECT_EQ(BikesManager::GetBikePrice(bike), 11000) << bike;
    EXPECT_EQ(BikesManager::SetBikeName(bike), "Street 250") << bike;
    EXPECT_EQ(BikesManager::GetBikeOrdened(bike), 0) << bike;
  }
  // Upgrade names must match exactly, including case and spaces. A name that doesn't match costs
  // 9999 instead of bike 4's usual 200.
  for (const char* name : {"speed", "Nitro", "", "Speed "})
    EXPECT_EQ(BikesManager::GetUpgradePrice(4, name), 9999) << '"' << name << '"';
}

TEST_F(CatalogueTest, TheDescriptionLineInBothLanguages) {
  struct Case {
    int lang, bike;
    const char* line;
  } cases[] = {
      {0, 1, "Year 2020 - 1 Cylinder"},  {0, 2, "Year 2014 - 4 Cylinders"},
      {1, 1, "Ano 2020 - 1 Cilindro"},   {1, 18, "Ano 1980 - 6 Cilindros"},
      {0, 99, "Year 2020 - 1 Cylinder"},
  };
  // The language is set before the dictionary is emptied and refilled, so each description is
  // built from that language's words. The cases cover singular and plural cylinders, and bike 99
  // falls back to bike 1's line.
  for (const Case& c : cases) {
    Settings::Live()->lang = c.lang;
    Translate::ResetDic();
    Translate::SetDic();
    EXPECT_EQ(BikesManager::SetBikeDescr(c.bike), c.line);
  }
}

TEST_F(CatalogueTest, AnUpgradeCountsOnlyWhenStoredAsOne) {
  // The stored text must be exactly "1". Values that a number parser might accept as one, such as
  // " 1" and "1.0", leave the base value of 180 as it was.
  for (const char* value : {"0", "2", "yes", "", " 1", "1.0"}) {
    DataManager::dicBikes["bike4_Speed"] = value;
    EXPECT_FALSE(BikesManager::BikeHasUpgrade(4, "Speed")) << '"' << value << '"';
    EXPECT_EQ(BikesManager::GetUpgrade(4, "Speed", 180), 180) << '"' << value << '"';
  }
  DataManager::dicBikes["bike4_Speed"] = "1";
  EXPECT_TRUE(BikesManager::BikeHasUpgrade(4, "Speed"));
  EXPECT_FALSE(BikesManager::BikeHasUpgrade(5, "Speed"));
  // An owned upgrade adds a tenth of the base value, so 180 becomes 198.
  EXPECT_EQ(BikesManager::GetUpgrade(4, "Speed", 180), 180 + 180 * 0.1f);
}

TEST_F(CatalogueTest, OwnershipReadsNonZeroAsOwned) {
  EXPECT_FALSE(BikesManager::HasAnyBike());
  for (int n = 1; n <= 26; ++n) DataManager::dicBikes[BikesManager::UnlockedKey(n)] = "0";
  EXPECT_FALSE(BikesManager::HasAnyBike());
  // Text that is not a number counts as not owned, while "2" below counts as owned. This is looser
  // than the upgrade rule, where only "1" will do.
  DataManager::dicBikes["bike20_unlocked"] = "x";
  EXPECT_FALSE(BikesManager::HasAnyBike());
  DataManager::dicBikes["bike20_unlocked"] = "2";
  EXPECT_TRUE(BikesManager::HasAnyBike());
  EXPECT_TRUE(BikesManager::IsUnlocked(20));
}

// A garage of entries over the bike templates, a data directory, and a loaded new game.
class GarageTest : public CatalogueTest {
 protected:
  // The data directory is set before LoadGame so that loading and later saves use this test's own
  // folder. mkdtemp writes the unique name over the X's in place, which is why the pattern is a
  // writable string. All 26 bikes share bike4's template, so their driving values start alike
  // while their prices still come from the catalogue.
  GarageTest() {
    std::string pattern = (fs::temp_directory_path() / "motovia-garage-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    LaunchOptions::dataDir = dir;
    DataManager::LoadGame();
    DataManager::SetBikes();
    GameObject& managerObject = engine->CreateObject("BikeManager");
    auto* manager = managerObject.AddComponent<BikeManager>();
    manager->bikes.assign(26, TemplateRef{"bike4"});
    for (int bike = 1; bike <= 26; ++bike) {
      // Entries are named by garage position, not bike number: bike 11 is at position 2, so its
      // object is btBike2.
      GameObject& entry =
          engine->CreateObject("btBike" + std::to_string(BikesManager::GetBikeOrdened(bike)));
      GameObject& buy = engine->CreateObject("btBuy", &entry.transform());
      GameObject& price = engine->CreateObject("txtPrice", &buy.transform());
      BtBike* btBike = entry.AddComponent<BtBike>();
      btBike->bike = bike;
      btBike->txtBuy = price.AddComponent<Label>();
    }
    // One frame lets the new components start before a test reads their prices and driving values.
    Frames(1);
  }
  ~GarageTest() override {
    // The engine is destroyed while its data directory still exists; the folder is removed
    // afterwards.
    engine.reset();
    fs::remove_all(dir);
  }
  // The bike number must be from 1 to 26, because the object found is dereferenced without a
  // check.
  BtBike& Entry(int bike) {
    GameObject* object =
        engine->FindObject("btBike" + std::to_string(BikesManager::GetBikeOrdened(bike)));
    return *object->GetComponent<BtBike>();
  }
  // The money in the save file on disk.
  float SavedMoney() const {
    // A missing or unreadable save gives -1, which cannot be mistaken for any balance these tests
    // expect.
    const auto bytes = ReadWholeFile(dir / "gamesave.save");
    const auto record = bytes ? ReadSaveRecord(*bytes, nullptr) : std::nullopt;
    return record ? record->m : -1;
  }
  fs::path dir;
};

TEST_F(GarageTest, ANewGameAffordsExactlyTheFirstBike) {
  for (const Line& l : kLines) {
    EXPECT_FALSE(Entry(l.bike).unlocked) << l.bike;
    EXPECT_EQ(Entry(l.bike).bikePrice, l.price) << l.bike;
  }
  // A new game has 2500, so this purchase is refused: the money stays, the entry's price label
  // flashes and nothing is saved.
  Entry(11).CheckBuyBike();  // 4000
  EXPECT_EQ(DataManager::m, 2500);
  EXPECT_FALSE(Entry(11).unlocked);
  EXPECT_EQ(TxtAnimate::flashObj.Get(), engine->FindObject("btBike2/btBuy/txtPrice"));
  EXPECT_FALSE(LogHas("Game Saved."));

  Entry(4).CheckBuyBike();
  EXPECT_EQ(DataManager::m, 500);
  EXPECT_EQ(DataManager::allMoneySpent, 2000);
  EXPECT_EQ(DataManager::allBikesUnlocked, 1);
  EXPECT_TRUE(Entry(4).unlocked);
  EXPECT_EQ(DataManager::dicBikes["bike4_unlocked"], "1");
  EXPECT_TRUE(BikesManager::HasAnyBike());
  EXPECT_EQ(BikesManager::curBike, 4) << "buying is not choosing";
  EXPECT_EQ(SavedMoney(), 500);
}

TEST_F(GarageTest, MoneyExactlyThePriceBuysAndLeavesNothing) {
  // ChangeMoney adds to the balance, so passing the difference, 4000 - 2500 = 1500, brings it to
  // exactly the price.
  DataManager::ChangeMoney(4000 - DataManager::m);
  Entry(11).CheckBuyBike();
  EXPECT_TRUE(Entry(11).unlocked);
  EXPECT_EQ(DataManager::m, 0);
  EXPECT_EQ(SavedMoney(), 0);
}

TEST_F(GarageTest, UpgradesRaiseTheirDrivingValues) {
  BtBike& street = Entry(4);
  // bike4's template: top speed 100, torque 16, brakes 55, turning 30 and 30.
  EXPECT_EQ(street.topSpeed, 100);
  // Handling is the turn rate plus half the maximum turning: 30 + 15 = 45.
  EXPECT_EQ(street.handling, 30 + 30 * 0.5f);
  struct Case {
    const char* upgrade;
    // Pointers to members let one loop read any driving value before and after its purchase. The
    // second is null where the upgrade raises a single value.
    float BtBike::*raised;
    float BtBike::*alsoRaised;
  } cases[] = {
      {"Speed", &BtBike::topSpeed, nullptr},
      {"Acceleration", &BtBike::torque, nullptr},
      {"Brakes", &BtBike::brakeRate, nullptr},
      {"Handling", &BtBike::turnRate, &BtBike::turningMax},
  };
  DataManager::ChangeMoney(100000);
  for (const Case& c : cases) {
    // The old values are copied first because the purchase changes the live entry at once, without
    // another frame.
    const float raised = street.*c.raised;
    const float alsoRaised = c.alsoRaised ? street.*c.alsoRaised : 0;
    const float money = DataManager::m;
    BikesManager::CheckBuyUpgrade(4, c.upgrade, nullptr);
    EXPECT_EQ(DataManager::m, money - 200) << c.upgrade;
    EXPECT_EQ(street.*c.raised, raised + raised * 0.1f) << c.upgrade;
    if (c.alsoRaised) {
      EXPECT_EQ(street.*c.alsoRaised, alsoRaised + alsoRaised * 0.1f);
    }
    EXPECT_EQ(DataManager::dicBikes["bike4_" + std::string(c.upgrade)], "1");
    EXPECT_EQ(SavedMoney(), DataManager::m) << c.upgrade;
  }
  // Handling must be worked out again from the raised values: 33 + 16.5 = 49.5.
  EXPECT_EQ(street.handling, street.turnRate + street.turningMax * 0.5f);
  // Four upgrades at 200 each make 800; the money granted above does not count as spending.
  EXPECT_EQ(DataManager::allMoneySpent, 800);
}

TEST_F(GarageTest, BuyingAnUpgradeChoosesItsBike) {
  DataManager::ChangeMoney(10000);
  // The balance is 2500 + 10000 = 12500. A refused purchase must leave the current bike alone, and
  // it accepts a null label when there is nothing to flash.
  BikesManager::CheckBuyUpgrade(20, "Brakes", nullptr);  // 14000: too dear
  EXPECT_EQ(BikesManager::curBike, 4);
  EXPECT_FALSE(BikesManager::BikeHasUpgrade(20, "Brakes"));
  GameObject& label = engine->CreateObject("txtUpgradePrice");
  BikesManager::CheckBuyUpgrade(20, "Brakes", &label);
  EXPECT_EQ(TxtAnimate::flashObj.Get(), &label);
  BikesManager::CheckBuyUpgrade(11, "Handling", nullptr);
  EXPECT_EQ(BikesManager::curBike, 11);
  // Only the successful purchase is charged, so the two refusals for bike 20 cost nothing and
  // 12100 remains.
  EXPECT_EQ(DataManager::m, 12500 - 400);
}

}  // namespace
}  // namespace motovia
