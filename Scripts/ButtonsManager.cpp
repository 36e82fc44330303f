// Touch controls of the race. Before the start signal only the throttle acts, so the rider
// can rev the engine during the countdown; sliding a finger off a held button lets go of
// it, exactly like lifting the finger. The settings and layout handlers below are bound to
// popup buttons and toggles by the templates.
#include "Scripts/ButtonsManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "Scripts/AudioManager.h"
#include "Scripts/Bike.h"
#include "Scripts/BikeSound.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/LayoutManager.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/core/PlatformActions.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/net/Browser.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace motovia {

namespace {

constexpr float kSfxSilent = -80;  // decibels: the mixer's sound effects muted
constexpr float kSfxFull = 0;
const char* const kPolicyKey = "policyUrl";
const char* const kPolicyFallback = "https://www.bramvell-games.com/policy";

// The first object of that name at or below root, depth first.
GameObject* FindByName(GameObject& root, const std::string& name) {
  // The root is tested before its children, so a search started on the wanted object returns that
  // object. Null means that nothing below it matched either.
  if (root.name() == name) return &root;
  for (Transform* child : root.transform().children())
    if (GameObject* found = FindByName(child->gameObject(), name)) return found;
  return nullptr;
}

// Looks the slider up by name at each call and keeps no reference. Null when there is no such
// object or it carries no Slider; pausing and resuming then leave the volume alone.
Slider* SfxSlider() {
  GameObject* object = FindObject("Slider");
  return object ? object->GetComponent<Slider>() : nullptr;
}

}  // namespace

// SetControls has two overloads, and the cast picks the one taking an index for the templates. The
// one without arguments, which reads the popup's toggle, is called from ConfigGame.
void ButtonsManager::Describe(TypeBuilder<ButtonsManager>& b) {
  b.Field("bikeClass", &ButtonsManager::bikeClass)
      .Field("popupClass", &ButtonsManager::popupClass)
      .Field("settingsClass", &ButtonsManager::settingsClass)
      .Field("debug", &ButtonsManager::debug)
      .Field("btPause", &ButtonsManager::btPause)
      .Method("PauseGame", &ButtonsManager::PauseGame)
      .Method("ResumeGame", &ButtonsManager::ResumeGame)
      .Method("ChangeLang", &ButtonsManager::ChangeLang)
      .Method("SetControls",
              static_cast<void (ButtonsManager::*)(int)>(&ButtonsManager::SetControls))
      .Method("SetFirstControls", &ButtonsManager::SetFirstControls)
      .Method("ChangeSettings", &ButtonsManager::ChangeSettings)
      .Method("ConfigGame", &ButtonsManager::ConfigGame)
      // A debug button carries its own instance and shows the flag on its own label.
      .Method("ToggleDebug", &ButtonsManager::ToggleOwnDebug)
      .Method("OpenPolicy", &ButtonsManager::OpenPolicy)
      .Method("CalibrateTilt", &ButtonsManager::CalibrateTilt)
      .Method("CycleQuality", &ButtonsManager::CycleQuality)
      .Method("CycleFrameCap", &ButtonsManager::CycleFrameCap)
      .Method("SetTiltSensitivity", &ButtonsManager::SetTiltSensitivity)
      .Method("SetMusicVolume", &ButtonsManager::SetMusicVolume)
      .Method("SetSfxVolume", &ButtonsManager::SetSfxVolume)
      .Method("CycleTextSize", &ButtonsManager::CycleTextSize)
      .Method("OpenControls", &ButtonsManager::OpenControls)
      .Method("ToggleFullscreen", &ButtonsManager::ToggleFullscreen)
      .Method("DownloadSave", &ButtonsManager::DownloadSave)
      .Method("UploadSave", &ButtonsManager::UploadSave)
      .Method("OpenConfigBts", &ButtonsManager::OpenConfigBts)
      .Method("SetConfigBts", &ButtonsManager::SetConfigBts)
      .Method("ResetConfigBts", &ButtonsManager::ResetConfigBts);
}

// The race creates the bike in its own start, which the scene orders before the buttons';
// the lookups below are repeated on use in case a button started first.
void ButtonsManager::Start() {
  FindBike();
  FindPopupManager();
  if (Settings* settings = FindSettings()) debug = settings->debug;
  // Looked up while the button is still visible. PauseGame hides it, and ResumeGame needs this
  // reference to bring it back.
  btPause = FindObject("btPause");
}

// The name search runs only while the reference is empty, so later presses reuse the bike found
// first. The result is null when there is no bike, and callers must test it.
Bike* ButtonsManager::FindBike() {
  if (!bikeClass)
    if (GameObject* bike = FindObject("bike")) bikeClass = bike->GetComponent<Bike>();
  return bikeClass.Get();
}

PopupManager* ButtonsManager::FindPopupManager() {
  if (!popupClass)
    if (GameObject* holder = FindObject("PopupManager"))
      popupClass = holder->GetComponent<PopupManager>();
  return popupClass.Get();
}

Settings* ButtonsManager::FindSettings() {
  if (!settingsClass) settingsClass = Settings::Live();
  return settingsClass.Get();
}

// The layout handlers may run on a popup's own instance, but they resume the race through the one
// on the Game object. This instance stands in when there is none.
ButtonsManager& ButtonsManager::SceneButtons() {
  if (GameObject* game = FindObject("Game"))
    if (ButtonsManager* buttons = game->GetComponent<ButtonsManager>()) return *buttons;
  return *this;
}

// The pause button is hidden while paused, where a name search no longer finds it: an
// instance made during the pause (a popup's) asks the popup manager, which the scene tells.
GameObject* ButtonsManager::PauseButton() {
  if (!btPause)
    if (PopupManager* popups = FindPopupManager()) btPause = popups->btPause;
  return btPause.Get();
}

// ---------------------------------------------------------------- the race buttons

void ButtonsManager::OnPointerDown(const PointerEventData&) {
  // The same class sits on each of the touch buttons, and the name of its object decides what a
  // press does. Renaming a button in the scene therefore disconnects it here and in Release.
  const std::string& button = name();
  if (button == "btTest") {
    SceneControl::GoToScene("test");
    return;
  }
  // Comes before the raceStart test below, which is what lets the throttle act during the
  // countdown.
  if (button == "btAccelerate")
    if (Bike* bike = FindBike()) bike->AccelerateDown();
  if (button == "btPolicy") OpenPolicy();
  // The remaining controls wait for the start signal. They also stay dead while the layout is
  // being edited, so that touching a button to place it does not steer the bike.
  if (!Game::raceStart || Game::settingBts) return;
  Bike* bike = FindBike();
  if (!bike) return;
  if (button == "btWheelie")
    bike->WheelieDown();
  else if (button == "btBrake")
    bike->braking = true;
  else if (button == "btLeft")
    bike->turnLeft = true;
  else if (button == "btRight")
    bike->turnRight = true;
  else if (button == "btGearUp")
    bike->GearUp();
  else if (button == "btGearDown")
    bike->GearDown();
}

void ButtonsManager::OnPointerUp(const PointerEventData&) { Release(); }

void ButtonsManager::OnPointerExit(const PointerEventData&) { Release(); }

// Serves both the lifted and the departed finger, so it can run twice for one press; clearing a
// flag again changes nothing. Gear buttons act once on the press and have nothing to let go of, so
// they leave at the first test.
void ButtonsManager::Release() {
  const std::string& button = name();
  if (button != "btAccelerate" && button != "btWheelie" && button != "btBrake" &&
      button != "btLeft" && button != "btRight")
    return;
  Bike* bike = FindBike();
  if (!bike) return;
  // Cleared before the raceStart test, matching the press. Otherwise a throttle let go during the
  // countdown would stay open when the race starts.
  if (button == "btAccelerate") bike->accelerating = false;
  if (!Game::raceStart) return;
  if (button == "btWheelie")
    bike->WheelieUp();
  else if (button == "btBrake")
    bike->braking = false;
  else if (button == "btLeft")
    bike->turnLeft = false;
  else if (button == "btRight")
    bike->turnRight = false;
}

// ---------------------------------------------------------------- pause

void ButtonsManager::PauseGame() {
  // A second call while paused would open another pause popup on top of the first.
  if (Game::pause) return;
  if (GameObject* bt = PauseButton()) bt->SetActive(false);
  Game::pause = true;
  // Lets go of the held controls, so that a brake or turn held at the moment of pausing is not
  // still set when the race resumes. ResumeGame does not restore them; the rider has to press
  // again.
  if (Bike* bike = FindBike()) {
    bike->WheelieUp();
    bike->turnLeft = false;
    bike->braking = false;
    bike->turnRight = false;
    bike->accelerating = false;
  }
  Time::timeScale = 0;
  // Through the slider, so the mixer hears of it.
  if (Slider* slider = SfxSlider()) slider->SetValue(kSfxSilent);
  if (PopupManager* popups = FindPopupManager()) popups->CreatePopupPause();
}

void ButtonsManager::ResumeGame() {
  // The layout handlers call this whether or not the race is paused, so the test keeps an unpaused
  // race from having its time scale and effects volume reset. Time returns to 1, not to a
  // remembered earlier value.
  if (!Game::pause) return;
  if (GameObject* bt = PauseButton()) bt->SetActive(true);
  Game::pause = false;
  Time::timeScale = 1;
  if (Slider* slider = SfxSlider()) slider->SetValue(kSfxFull);
  if (PopupManager* popups = FindPopupManager()) popups->ClosePopupPause();
}

// ---------------------------------------------------------------- settings

void ButtonsManager::ChangeLang(int index) {
  if (Settings* settings = FindSettings())
    settings->lang = index;
  else
    Debug::Log("ButtonsManager: no settings record to keep the language in");
  // Labels already on screen keep their words; everything that starts later speaks the
  // new language.
  Translate::ResetDic();
  Translate::SetDic();
}

void ButtonsManager::SetControls(int index) {
  if (Settings* settings = FindSettings()) settings->controls = index;
}

// On means 1 and off means 0. When the open popup has no such toggle, the stored controls stay as
// they are.
void ButtonsManager::SetControls() {
  if (Toggle* buttons = PopupToggle("ToggleControls2")) SetControls(buttons->isOn ? 1 : 0);
}

// The choice goes into the record before SetRaceButtons runs, and the race is started last, with
// its buttons already set. A missing record does not stop the race from starting, but a missing
// Game does, and by then the popup is already closed.
void ButtonsManager::SetFirstControls(int index) {
  if (Settings* settings = FindSettings())
    settings->controls = index;
  else
    Debug::Log("ButtonsManager: no settings record to keep the controls in");
  if (PopupManager* popups = FindPopupManager()) popups->ClosePopup();
  Game* game = nullptr;
  if (GameObject* holder = FindObject("Game")) game = holder->GetComponent<Game>();
  if (!game) {
    Debug::Log("ButtonsManager: no Game to start the race");
    return;
  }
  game->SetRaceButtons();
  game->CallInitRace();
}

GameObject* ButtonsManager::FindInPopup(const std::string& objectName) {
  // Only the open popup: other popups hold buttons of the same names ("btOk", "btCancel").
  // Without one, an instance that sits on a popup looks in its own.
  PopupManager* popups = FindPopupManager();
  // The search covers one popup and what lies below it, not the whole scene. Callers get null when
  // the popup in question lacks the object.
  GameObject* popup = popups ? popups->popupInstance.Get() : nullptr;
  return FindByName(popup ? *popup : gameObject(), objectName);
}

Toggle* ButtonsManager::PopupToggle(const std::string& toggleName) {
  GameObject* object = FindInPopup(toggleName);
  return object ? object->GetComponent<Toggle>() : nullptr;
}

// Copies the toggle's present state instead of flipping the setting, so running it twice for the
// same toggle gives the same result. A popup without the toggle leaves the setting untouched, and
// an unknown name is only logged.
void ButtonsManager::ChangeSettings(const std::string& set) {
  Settings* settings = FindSettings();
  if (!settings) return;
  if (set == "sound") {
    if (Toggle* t = PopupToggle("ToggleSound")) settings->sound = t->isOn;
  } else if (set == "music") {
    if (Toggle* t = PopupToggle("ToggleMusic")) settings->music = t->isOn;
  } else if (set == "transmission") {
    if (Toggle* t = PopupToggle("ToggleTransmission")) settings->manualTransmission = t->isOn;
  } else {
    Debug::Log("ButtonsManager: no setting \"" + set + "\"");
  }
}

void ButtonsManager::SaveSettings() {
  // In the race the race's own end credits its money and statistics; a fold here as well
  // would count them again at every confirmation (and, after a continue, pay again).
  DataManager::SaveGame(DataManager::scene == "race");
}

void ButtonsManager::ConfigGame() {
  // The controls toggle is read only at this confirmation, and it must come before SetRaceButtons
  // and SaveSettings so that both run with the new choice in the record.
  SetControls();
  Settings* settings = FindSettings();
  if (DataManager::scene == "bikes") {
    // A missing settings record counts as music off here, whereas below the engine is silenced
    // only when a record says that sound is off.
    if (settings && settings->music)
      AudioManager::Play("trilha", 1);
    else
      AudioManager::StopTrilha();
  } else if (DataManager::scene == "race") {
    if (GameObject* holder = FindObject("Game"))
      if (Game* game = holder->GetComponent<Game>()) game->SetRaceButtons();
    // Switching the sound off stops a running engine at once; switching it on starts nothing here.
    if (settings && !settings->sound)
      if (GameObject* bike = FindObject("bike"))
        if (BikeSound* sound = bike->GetComponent<BikeSound>()) sound->StopEngine();
  }
  SaveSettings();
}

// With a null btObj the flag still changes and only the label update is skipped. The label is
// expected on a direct or path-named child called "Text".
void ButtonsManager::ToggleDebug(GameObject* btObj) {
  Settings* settings = FindSettings();
  if (!settings) {
    Debug::Log("ButtonsManager: no settings record to keep the debug mode in");
    return;
  }
  // The record's own flag: the gift code can change it too, so no copy is flipped.
  settings->debug = !settings->debug;
  debug = settings->debug;
  if (btObj)
    if (Transform* text = btObj->transform().Find("Text"))
      if (Label* label = text->gameObject().GetComponent<Label>())
        label->text = debug ? "True" : "False";
}

void ButtonsManager::ToggleOwnDebug() { ToggleDebug(&gameObject()); }

void ButtonsManager::OpenPolicy() { OpenUrl(GameConfig::Get(kPolicyKey, kPolicyFallback)); }

// ---------------------------------------------------------------- tilt steering

void ButtonsManager::CalibrateTilt() {
  Settings* settings = FindSettings();
  if (!settings) return;
  if (!Input::hasAccelerometer()) {
    Debug::Log("Tilt: no accelerometer or stick to calibrate");
    return;
  }
  // The way the device is held now becomes straight ahead, but no further than the limit to either
  // side. Without a sensor the method has already returned, so the earlier neutral value is kept.
  settings->tiltNeutral = std::clamp(Input::acceleration().x, -Settings::kTiltNeutralLimit,
                                     Settings::kTiltNeutralLimit);
  Debug::Log("Tilt neutral: " + FloatToText(settings->tiltNeutral));
}

void ButtonsManager::SetTiltSensitivity(float sensitivity) {
  Settings* settings = FindSettings();
  // The finiteness test has to come before the clamp, because std::clamp lets a NaN through: its
  // comparisons with both limits are false. A rejected value leaves the old sensitivity in place.
  if (!settings || !std::isfinite(sensitivity)) return;
  settings->tiltSensitivity =
      std::clamp(sensitivity, Settings::kTiltSensitivityMin, Settings::kTiltSensitivityMax);
}

// ---------------------------------------------------------------- picture quality

void ButtonsManager::CycleQuality() {
  Settings* settings = FindSettings();
  if (!settings) return;
  // Steps 0, 1, 2 and back to 0. The clamp first brings a stored value into range: 7 counts as 2
  // and moves on to 0, and -3 counts as 0 and moves on to 1.
  settings->quality = (std::clamp(settings->quality, 0, 2) + 1) % 3;
  settings->ApplyQuality();
  // What is found is the button itself; its parent is the object whose labels are rewritten. The
  // paths in ShowQualityChoices are relative to that parent, so the button must stay its direct
  // child.
  if (GameObject* popup = FindInPopup("btQuality"))
    if (Transform* parent = popup->transform().parent()) ShowQualityChoices(parent->gameObject());
}

void ButtonsManager::CycleFrameCap() {
  Settings* settings = FindSettings();
  if (!settings) return;
  // Steps from 0, which is no cap, to 30, to 60 and back to 0. A stored value that is none of
  // these also goes to 0.
  settings->fpsCap = settings->fpsCap == 0 ? 30 : settings->fpsCap == 30 ? 60 : 0;
  settings->ApplyQuality();
  if (GameObject* popup = FindInPopup("btFpsCap"))
    if (Transform* parent = popup->transform().parent()) ShowQualityChoices(parent->gameObject());
}

// Rewrites the labels from the live record, or from a default Settings when there is none. A path
// that is not found is skipped, so popups carrying only some of these labels can be passed in.
void ButtonsManager::ShowQualityChoices(GameObject& popup) {
  const Settings* live = Settings::Live();
  const Settings fallback;
  const Settings& settings = live ? *live : fallback;
  static const char* const kPresets[] = {"qualityLow", "qualityMedium", "qualityHigh"};
  // The clamp keeps a stored quality outside 0 to 2 from reading beyond the three presets.
  const std::string quality =
      Translate::GetTranslation(kPresets[std::clamp(settings.quality, 0, 2)]);
  const std::string cap = Translate::GetTranslation(settings.fpsCap == 0    ? "frameCapNone"
                                                    : settings.fpsCap == 30 ? "frameCap30"
                                                                            : "frameCap60");
  const auto show = [&popup](const char* path, const std::string& text) {
    if (Transform* t = popup.transform().Find(path))
      if (Label* label = t->gameObject().GetComponent<Label>()) label->text = text;
  };
  show("btQuality/txt", quality);
  show("btFpsCap/txt", cap);
  show("btTextSize/txt", Translate::GetTranslation("textSize") + ": " +
                             std::to_string(settings.textSize) + " %");
  show("txtMusicVolume", std::to_string(settings.musicVolume) + " %");
  show("txtSfxVolume", std::to_string(settings.sfxVolume) + " %");
}

// ---------------------------------------------------------------- levels and reading

namespace {

// Turns a slider's value into a whole percentage: 120 gives 100 and -5 gives 0. A value that is
// not finite gives 100, and it is caught first because a NaN would pass through the clamp.
int Percent(float value) {
  if (!std::isfinite(value)) return 100;
  return RoundToEven(std::clamp(value, 0.0f, 100.0f));
}

}  // namespace

// The pointer to member names the Settings field to write, so music and effects share the same
// steps. The new level is stored before ApplyVolumes runs and before the labels are redrawn, as
// both work from the record. shownIn is the label whose parent holds the texts.
void ButtonsManager::SetLevel(int Settings::*level, float percent, const char* shownIn) {
  Settings* settings = FindSettings();
  if (!settings) return;
  settings->*level = Percent(percent);
  settings->ApplyVolumes();
  if (GameObject* shown = FindInPopup(shownIn))
    if (Transform* parent = shown->transform().parent()) ShowQualityChoices(parent->gameObject());
}

void ButtonsManager::SetMusicVolume(float percent) {
  SetLevel(&Settings::musicVolume, percent, "txtMusicVolume");
}

void ButtonsManager::SetSfxVolume(float percent) {
  SetLevel(&Settings::sfxVolume, percent, "txtSfxVolume");
}

void ButtonsManager::CycleTextSize() {
  Settings* settings = FindSettings();
  if (!settings) return;
  const auto* sizes = std::begin(Settings::kTextSizes);
  const auto* at = std::find(sizes, std::end(Settings::kTextSizes), settings->textSize);
  // Takes the next size in the list and wraps to the first after the last. A stored size missing
  // from the list also restarts at the first. The test for the end must come before at + 1, which
  // may not be formed from the end pointer.
  settings->textSize =
      at == std::end(Settings::kTextSizes) || at + 1 == std::end(Settings::kTextSizes) ? *sizes
                                                                                       : *(at + 1);
  settings->ApplyTextSize();
  if (GameObject* popup = FindInPopup("btTextSize"))
    if (Transform* parent = popup->transform().parent()) ShowQualityChoices(parent->gameObject());
}

void ButtonsManager::OpenControls() {
  if (PopupManager* popups = FindPopupManager()) popups->CreatePopupControls();
}

// ---------------------------------------------------------------- the device's own actions

void ButtonsManager::ToggleFullscreen() {
  PlatformActions* device = PlatformActions::Current();
  // The ability is asked for again at the press, though ShowDeviceActions hides the button where
  // it is missing. Without a platform object nothing happens; the two save transfer handlers
  // follow the same pattern.
  if (device && device->canToggleFullscreen()) device->ToggleFullscreen();
}

void ButtonsManager::DownloadSave() {
  PlatformActions* device = PlatformActions::Current();
  if (device && device->hasSaveTransfer()) device->DownloadSave();
}

void ButtonsManager::UploadSave() {
  PlatformActions* device = PlatformActions::Current();
  if (device && device->hasSaveTransfer()) device->UploadSave();
}

// Must run on the popup that directly holds the three buttons, as they are found by child name.
// Download and upload depend on the same ability, so they appear or vanish together.
void ButtonsManager::ShowDeviceActions(GameObject& popup) {
  const PlatformActions* device = PlatformActions::Current();
  const bool fullscreen = device && device->canToggleFullscreen();
  const bool transfer = device && device->hasSaveTransfer();
  const std::pair<const char*, bool> row[] = {
      {"btFullscreen", fullscreen}, {"btSaveDownload", transfer}, {"btSaveUpload", transfer}};
  std::vector<Rect*> shown;
  for (const auto& [name, offered] : row) {
    Transform* t = popup.transform().Find(name);
    if (!t) continue;
    // Set in both directions, so a button hidden earlier comes back once the device offers its
    // action.
    t->gameObject().SetActive(offered);
    // Only offered buttons count towards the layout, which closes the gaps left by hidden ones.
    // Their order in the table is their order from left to right.
    if (Rect* rect = t->gameObject().GetComponent<Rect>(); rect && offered) shown.push_back(rect);
  }
  // The buttons shown share the row, centred: one or two at the width of the other rows'
  // buttons, three narrower across the same span.
  constexpr float kSpan = 930, kGap = 30, kTwoUp = 440;
  if (shown.empty()) return;
  const auto n = static_cast<float>(shown.size());
  // Three buttons get (930 - 60) / 3 = 290 each with a step of 320, so their centres lie at -320,
  // 0 and 320. Two get 440 with a step of 490, at -245 and 245. Both cases reach from -465 to 465;
  // a single button sits at 0.
  const float width = shown.size() < 3 ? kTwoUp : (kSpan - kGap * (n - 1)) / n;
  const float step = shown.size() < 3 ? kSpan - kTwoUp : width + kGap;
  for (size_t i = 0; i < shown.size(); ++i) {
    Rect& rect = *shown[i];
    const float x = (static_cast<float>(i) - (n - 1) / 2) * step;
    // Only the horizontal position and the width change; the height and vertical position stay as
    // they were. The positions are offsets around the middle of the row, so they rely on centred
    // anchors and pivots.
    rect.anchoredPosition = Vector2(x, rect.anchoredPosition.y);
    rect.sizeDelta = Vector2(width, rect.sizeDelta.y);
  }
}

// ---------------------------------------------------------------- the button layout

void ButtonsManager::OpenConfigBts() {
  if (PopupManager* popups = FindPopupManager()) popups->CreatePopupConfigBts();
}

void ButtonsManager::SetConfigBts() {
  // The flag is set and the positions are handed over before SaveSettings runs, so the save comes
  // after both changes.
  if (Settings* settings = FindSettings()) settings->customBts = true;
  if (PopupManager* popups = FindPopupManager()) popups->ClosePopup();
  if (LayoutManager* layout = FindComponent<LayoutManager>()) layout->SaveBtsPosition();
  // While this is true OnPointerDown ignores the riding controls other than the throttle, so it
  // has to be cleared before the race resumes.
  Game::settingBts = false;
  SaveSettings();
  SceneButtons().ResumeGame();
}

// Takes the same steps as SetConfigBts in the same order, but drops the custom flag and has the
// layout manager reset the positions. The race resumes last, once the layout is settled and saved.
void ButtonsManager::ResetConfigBts() {
  if (Settings* settings = FindSettings()) settings->customBts = false;
  if (PopupManager* popups = FindPopupManager()) popups->ClosePopup();
  if (LayoutManager* layout = FindComponent<LayoutManager>()) layout->ResetBtsPosition();
  Game::settingBts = false;
  SaveSettings();
  SceneButtons().ResumeGame();
}

}  // namespace motovia
