/*
 * Fills a garage entry for its bike and handles the clicks on it: buying the bike, choosing it,
 * and opening the upgrade popup. Ownership comes from the saved dictionary through BikesManager
 * and is kept in unlocked, which decides what the page offers. The driving values start from the
 * bike's template, gain the bought upgrades and end up on sliders scaled to the strongest bikes.
 * SetBikeSpecs runs that chain again after a purchase, and the template values behind it are
 * cached for all entries together.
 */
#include "Scripts/BtBike.h"

#include <algorithm>

#include "Scripts/Bike.h"
#include "Scripts/BikeManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"

namespace motovia {

void BtBike::Describe(TypeBuilder<BtBike>& b) {
  b.Field("bike", &BtBike::bike)
      .Field("bikeOrdened", &BtBike::bikeOrdened)
      .Field("bikePrice", &BtBike::bikePrice)
      .Field("unlocked", &BtBike::unlocked)
      .Field("torque", &BtBike::torque)
      .Field("topSpeed", &BtBike::topSpeed)
      .Field("brakeRate", &BtBike::brakeRate)
      .Field("turnRate", &BtBike::turnRate)
      .Field("turningMax", &BtBike::turningMax)
      .Field("handling", &BtBike::handling)
      .Field("maxTopSpeed", &BtBike::maxTopSpeed)
      .Field("maxTorque", &BtBike::maxTorque)
      .Field("maxBrakeRate", &BtBike::maxBrakeRate)
      .Field("maxTurnRate", &BtBike::maxTurnRate)
      .Field("maxTurning", &BtBike::maxTurning)
      .Field("maxHandling", &BtBike::maxHandling)
      .Field("btBuy", &BtBike::btBuy)
      .Field("txtBuy", &BtBike::txtBuy)
      .Field("btGo", &BtBike::btGo)
      .Field("btGoStartPosition", &BtBike::btGoStartPosition)
      .Field("btSpeedUp", &BtBike::btSpeedUp)
      .Field("btAccelUp", &BtBike::btAccelUp)
      .Field("btBrakesUp", &BtBike::btBrakesUp)
      .Field("btHandUp", &BtBike::btHandUp)
      .Field("btSpeedUpListeners", &BtBike::btSpeedUpListeners)
      .Field("btAccelUpListeners", &BtBike::btAccelUpListeners)
      .Field("btBrakesUpListeners", &BtBike::btBrakesUpListeners)
      .Field("btHandUpListeners", &BtBike::btHandUpListeners)
      .Field("txtBikeName", &BtBike::txtBikeName)
      .Field("txtBikeDescr", &BtBike::txtBikeDescr)
      .Field("imgLock", &BtBike::imgLock)
      .Field("bikeSprite", &BtBike::bikeSprite)
      .Field("sliderTopSpeed", &BtBike::sliderTopSpeed)
      .Field("sliderAcceleration", &BtBike::sliderAcceleration)
      .Field("sliderHandling", &BtBike::sliderHandling)
      .Field("sliderBrake", &BtBike::sliderBrake)
      .Field("bikeManagerClass", &BtBike::bikeManagerClass);
  b.Method("CheckBuyBike", &BtBike::CheckBuyBike).Method("ChooseBike", &BtBike::ChooseBike);
  // The cache belongs to the class and outlives any one entry, so a reset has to empty it for the
  // templates to be read again.
  b.OnReset([] { specsCache_.clear(); });
}

void BtBike::Start() {
  bikeManagerClass = FindComponent<BikeManager>(true);
  // The original place of "go" must be noted before UpdateLockedUnlocked, which moves the button
  // away while the bike is not owned and later puts it back here.
  if (Button* go = btGo.Get())
    if (const Rect* rect = go->gameObject().GetComponent<Rect>())
      btGoStartPosition = rect->anchoredPosition;
  // Price and ownership come first: UpdateLockedUnlocked writes the price on the buy button, and
  // SetBikeSpecs shows upgrade buttons only when unlocked is set.
  bikePrice = BikesManager::GetBikePrice(bike);
  CheckBikeUnlocked();
  if (Label* name = txtBikeName.Get()) name->text = BikesManager::SetBikeName(bike);
  if (Label* descr = txtBikeDescr.Get()) descr->text = BikesManager::SetBikeDescr(bike);
  SetBikeSprite();
  UpdateLockedUnlocked();
  SetBikeSpecs();
  if (Button* buy = btBuy.Get()) buy->onClick.AddListener([this] { CheckBuyBike(); });
  if (Button* go = btGo.Get()) go->onClick.AddListener([this] { ChooseBike(); });
}

void BtBike::SetBikeSprite() {
  Image* sprite = bikeSprite.Get();
  if (!sprite) return;
  // The picture of bike 4, the first of the garage, until this bike's is known.
  sprite->picture = BikesManager::Entry(4).image;
  if (bike >= 1 && bike <= BikesManager::kBikes) sprite->picture = BikesManager::Entry(bike).image;
}

// On failure specs is left untouched. Only successes are cached, so a missing template is looked
// for and logged again at the next call.
bool BtBike::TemplateSpecs(int number, Specs& specs) {
  // Asked 26 times by each of the garage's 26 entries: each bike's values are read once.
  if (auto cached = specsCache_.find(number); cached != specsCache_.end()) {
    specs = cached->second;
    return true;
  }
  const BikeManager* manager = FindComponent<BikeManager>(true);
  if (!manager || number < 1 || static_cast<std::size_t>(number) > manager->bikes.size()) {
    Debug::Log("BtBike: no bike template for bike " + std::to_string(number));
    return false;
  }
  // The template is built under a parent that is not active, so that nothing of it wakes up
  // or starts; only its fields are read, and it goes at the end of the frame.
  GameObject& holder = Engine::Current().CreateObject("bikeSpecs");
  // Has to come before Instantiate, so that the copy is created under a parent that is already
  // inactive.
  holder.SetActive(false);
  GameObject* copy = Instantiate(manager->bikes[static_cast<std::size_t>(number - 1)], {}, {},
                                 &holder.transform());
  const Bike* values = copy ? copy->GetComponent<Bike>() : nullptr;
  if (values) {
    // The braces fill Specs by position, so this order must follow its declaration. The values are
    // copied out before the holder, which carries the copy, is destroyed.
    specs = {values->topSpeed, values->torque, values->brakeRate, values->turnRate,
             values->turningMax};
    specsCache_[number] = specs;
  } else {
    Debug::Log("BtBike: the template of bike " + std::to_string(number) + " has no Bike");
  }
  Destroy(holder);
  return values != nullptr;
}

// Starting from the template's values each time keeps upgrades from piling up: a top speed of 200
// with "Speed" bought is 220 after every refresh. Without a template the old values, buttons and
// sliders stay as they are.
void BtBike::SetBikeSpecs() {
  Specs specs;
  if (!TemplateSpecs(bike, specs)) return;
  topSpeed = specs.topSpeed;
  torque = specs.torque;
  brakeRate = specs.brakeRate;
  turnRate = specs.turnRate;
  turningMax = specs.turningMax;
  SetUpgrades();
  SetUpgradeButtons();
  SetBikeSpecsUI();
}

// Raises the fields in place, so it must run once on fresh template values. "Handling" raises two
// of them: turnRate 2 and turningMax 30 become 2.2 and 33, which makes handling 2.2 + 16.5 = 18.7.
void BtBike::SetUpgrades() {
  topSpeed = BikesManager::GetUpgrade(bike, "Speed", topSpeed);
  torque = BikesManager::GetUpgrade(bike, "Acceleration", torque);
  brakeRate = BikesManager::GetUpgrade(bike, "Brakes", brakeRate);
  turnRate = BikesManager::GetUpgrade(bike, "Handling", turnRate);
  turningMax = BikesManager::GetUpgrade(bike, "Handling", turningMax);
  handling = turnRate + turningMax * 0.5f;
}

void BtBike::CheckBuyBike() {
  if (DataManager::m >= bikePrice) {
    DataManager::ChangeMoney(-bikePrice);
    DataManager::allMoneySpent += bikePrice;
    DataManager::allBikesUnlocked += 1;
    // Set before the two refreshes, which both read it: the first removes the lock and records the
    // ownership, the second brings up the upgrade buttons.
    unlocked = true;
    UpdateLockedUnlocked();
    SetBikeSpecs();
    DataManager::UpdateAchievement("BIKE_BOUGHT", 1);
    AudioManager::Play("money", 1);
    // Saving comes last, so that the payment, the counters and the ownership key are all in place
    // by then.
    DataManager::SaveGame(false);
  } else if (Label* price = txtBuy.Get()) {
    TxtAnimate::FlashText(price->gameObject(), 10);
  }
}

void BtBike::CheckBikeUnlocked() { unlocked = BikesManager::IsUnlocked(bike); }

// Changes the dictionary in memory only; CheckBuyBike does the saving.
void BtBike::UnlockBike() { DataManager::dicBikes[BikesManager::UnlockedKey(bike)] = "1"; }

void BtBike::UpdateLockedUnlocked() {
  if (unlocked) {
    if (Button* buy = btBuy.Get()) Destroy(buy->gameObject());
    if (Image* lock = imgLock.Get()) Destroy(lock->gameObject());
    if (Button* go = btGo.Get())
      PopupManager::SetLocalPosition(go->gameObject(),
                                     {btGoStartPosition.x, btGoStartPosition.y, 0});
    // Runs for a bike that was already owned too, where it just writes "1" again.
    UnlockBike();
    return;
  }
  if (btBuy.Get())
    if (Label* price = txtBuy.Get())
      price->text = Translate::GetTranslation("unlockFor") + " $ " + FloatToText(bikePrice);
  // The button is moved rather than destroyed, because buying the bike brings it back to
  // btGoStartPosition.
  if (Button* go = btGo.Get()) PopupManager::SetLocalPosition(go->gameObject(), {0, 999, 0});
}

void BtBike::SetUpgradeButtons() {
  // The references tie each row to the entry's own members, so setting listeners below is
  // remembered at the next refresh.
  struct Upgrade {
    const char* name;
    Ref<Button>& button;
    int& listeners;
  };
  Upgrade upgrades[] = {{"Speed", btSpeedUp, btSpeedUpListeners},
                        {"Acceleration", btAccelUp, btAccelUpListeners},
                        {"Brakes", btBrakesUp, btBrakesUpListeners},
                        {"Handling", btHandUp, btHandUpListeners}};
  for (Upgrade& u : upgrades) {
    Button* button = u.button.Get();
    if (!button) continue;
    // Covers both reasons to hide a button: the bike is not owned yet, or this upgrade is already
    // bought.
    if (!unlocked || BikesManager::BikeHasUpgrade(bike, u.name)) {
      button->gameObject().SetActive(false);
      continue;
    }
    button->gameObject().SetActive(true);
    // Bound once: the entry refreshes itself after every purchase.
    if (u.listeners != 0) continue;
    u.listeners = 1;
    // The name is copied into the listener because u refers to a local table that is gone when the
    // click comes.
    button->onClick.AddListener(
        [this, upgrade = std::string(u.name)] { CreatePopupUpgrade(bike, upgrade); });
  }
}

// The maxima come from the templates without upgrades and are rebuilt from 0 at each call. A bike
// whose template can't be read is left out.
void BtBike::SetBikeSpecsUI() {
  maxTopSpeed = maxTorque = maxBrakeRate = maxTurnRate = maxTurning = 0;
  for (int n = 1; n <= BikesManager::allBikes; ++n) {
    Specs s;
    if (!TemplateSpecs(n, s)) continue;
    maxTopSpeed = std::max(maxTopSpeed, s.topSpeed);
    maxTorque = std::max(maxTorque, s.torque);
    maxBrakeRate = std::max(maxBrakeRate, s.brakeRate);
    maxTurnRate = std::max(maxTurnRate, s.turnRate);
    maxTurning = std::max(maxTurning, s.turningMax);
  }
  handling = turnRate + turningMax * 0.5f;
  // Room above the strongest bike for its bought upgrade.
  maxTopSpeed *= 1.1f;
  // Matches the 10 % of GetUpgrade: if the highest torque is 100, the slider ends at 110, which
  // that bike reaches once upgraded.
  maxTorque *= 1.1f;
  // The two maxima may come from different bikes, so the end can lie above what any one bike
  // reaches: with 3 and 20 on one, 2 and 40 on another, it is (3 + 20) * 1.1 = 25.3, while the
  // better bike gets to 24.2.
  maxHandling = (maxTurnRate + maxTurning * 0.5f) * 1.1f;
  maxBrakeRate *= 1.1f;
  const auto show = [](const Ref<Slider>& ref, float maximum, float value) {
    if (Slider* slider = ref.Get()) {
      slider->maxValue = maximum;
      slider->SetValueWithoutNotify(value);
    }
  };
  show(sliderTopSpeed, maxTopSpeed, topSpeed);
  show(sliderAcceleration, maxTorque, torque);
  show(sliderHandling, maxHandling, handling);
  show(sliderBrake, maxBrakeRate, brakeRate);
}

void BtBike::ChooseBike() {
  if (!unlocked) return;
  // Stored in the class-wide curBike, which remains when the garage and this entry give way to the
  // next scene.
  BikesManager::curBike = bike;
  SceneControl::GoToScene("levels");
}

// Looks the popup object up at each click; without it, or without its component, the click does
// nothing.
void BtBike::CreatePopupUpgrade(int bikeNumber, const std::string& upgrade) {
  GameObject* holder = FindObject("PopupManager");
  if (PopupManager* popups = holder ? holder->GetComponent<PopupManager>() : nullptr)
    popups->CreatePopupUpgrade(bikeNumber, upgrade);
}

}  // namespace motovia
