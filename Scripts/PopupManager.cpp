// Popups of the race scene. Every popup is made from a template under "Canvas" and found
// again by its children's names; the result and continue popups are still to come, so
// their operations only write what they would show to the status log.
#include "Scripts/PopupManager.h"

#include "Scripts/AudioManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/DataManager.h"
#include "Scripts/Game.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Settings.h"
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
#include "platform/ui/Toggle.h"

namespace motovia {

namespace {
constexpr float kContentDelay = 0.5f;   // the popup's buttons appear after its frame
constexpr float kContinueSeconds = 6;   // the continue offer's countdown when idle
constexpr float kItemTextSpeed = 1.5f;  // floating texts grow from 0.1 to 1.6 in a second
const Color kItemTextColor{1, 1, 0, 1};
}  // namespace

void PopupManager::Describe(TypeBuilder<PopupManager>& b) {
  b.Field("txtAnimated", &PopupManager::txtAnimated)
      .Field("popupConfigControls", &PopupManager::popupConfigControls)
      .Field("txtClose", &PopupManager::txtClose)
      .Field("popupInstance", &PopupManager::popupInstance)
      .Field("countdown", &PopupManager::countdown)
      .Field("result", &PopupManager::result)
      .Field("btPause", &PopupManager::btPause)
      .Field("popupUpgrade", &PopupManager::popupUpgrade)
      .Static("popupSmallInstance", &popupSmallInstance)
      .Static("popupUpgradeInstance", &popupUpgradeInstance)
      .Method("ClosePopup", &PopupManager::ClosePopup)
      .Method("ClosePopupSmall", &PopupManager::ClosePopupSmall)
      .Method("ClosePopupPause", &PopupManager::ClosePopupPause)
      .Method("CreatePopupConfigControls", &PopupManager::CreatePopupConfigControls)
      // pause, settings and button-layout popups
      .Field("popupPause", &PopupManager::popupPause)
      .Field("popupConfig", &PopupManager::popupConfig)
      .Field("popupConfigBts", &PopupManager::popupConfigBts)
      .Field("btResume", &PopupManager::btResume)
      .Method("CreatePopupPause", &PopupManager::CreatePopupPause)
      .Method("CreatePopupConfig", &PopupManager::CreatePopupConfig)
      .Method("CreatePopupConfigBts", &PopupManager::CreatePopupConfigBts);
}

void PopupManager::SetLocalPosition(GameObject& element, Vector3 localPosition) {
  element.transform().SetLocalPosition(localPosition);
  if (Rect* rect = element.GetComponent<Rect>())
    rect->anchoredPosition = {localPosition.x, localPosition.y};
}

GameObject* PopupManager::CreateOnCanvas(const TemplateRef& templ, Vector3 localPosition) {
  GameObject* canvas = FindObject("Canvas");
  if (!canvas) {
    Debug::Log("PopupManager: no Canvas for " + templ.name);
    return nullptr;
  }
  if (templ.empty()) {
    Debug::Log("PopupManager: no template set on " + gameObject().name());
    return nullptr;
  }
  GameObject* made = Instantiate(templ, transform().position(), {}, &canvas->transform());
  if (made) SetLocalPosition(*made, localPosition);
  return made;
}

void PopupManager::CreatePopup(const std::string& subject) {
  result = subject == "LevelFinished" ? "win" : "lose";
  Debug::Log("popup " + subject);
}

void PopupManager::CreatePopupSmall(const std::string& subject) {
  Debug::Log("popup small " + subject);
}

void PopupManager::ClosePopupSmall() {
  if (GameObject* popup = popupSmallInstance.Get()) Destroy(*popup);
  popupSmallInstance.Reset();
  CancelCountdown();
}

void PopupManager::CancelCountdown() { countdown = kContinueSeconds; }

void PopupManager::UpdateResultTexts() { Debug::Log("popup result texts"); }

void PopupManager::CreateTxtItem(const std::string& item, float value) {
  Debug::Log("popup txt " + item + " " + FloatToText(value));
  GameObject* txt = CreateOnCanvas(txtAnimated, {0, 150, 0});
  if (!txt) return;
  if (TxtAnimate* anim = txt->GetComponent<TxtAnimate>()) {
    anim->fadeOut = true;
    anim->animSpeed = kItemTextSpeed;
  }
  if (Label* label = txt->GetComponent<Label>()) {
    label->color = kItemTextColor;
    const std::string number = FloatToText(value);
    if (item == "time")
      label->text = "+ " + number + "s";
    else if (item == "money")
      label->text = "+ $ " + number;
    else
      label->text = "+ " + number;
  }
}

void PopupManager::CreateTxtClose(float x, int points) {
  GameObject* txt = CreateOnCanvas(txtClose, {x, 100, 0});
  if (!txt) return;
  if (TxtAnimate* anim = txt->GetComponent<TxtAnimate>()) {
    anim->fadeOut = true;
    anim->animSpeed = kItemTextSpeed;
  }
  // Yellow for a plain pass, orange for a fast one.
  const Color color{1, points < 40 ? 1.0f : 120.0f / 255.0f, 0, 1};
  if (Label* label = txt->GetComponent<Label>()) label->color = color;
  if (Transform* child = txt->transform().Find("points"))
    if (Label* label = child->gameObject().GetComponent<Label>()) {
      label->text = "+" + std::to_string(points) + " pts";
      label->color = color;
    }
}

void PopupManager::CreatePopupConfigControls() {
  GameObject* popup = CreateOnCanvas(popupConfigControls, {0, 0, 0});
  popupInstance = popup;
  if (!popup) return;
  if (Transform* content = popup->transform().Find("content"))
    content->gameObject().SetActive(false);
  CallLater(kContentDelay, &PopupManager::ShowPopupConfigControlsContent);
}

void PopupManager::ShowPopupConfigControlsContent() {
  GameObject* popup = popupInstance.Get();
  if (!popup) return;
  if (Transform* content = popup->transform().Find("content"))
    content->gameObject().SetActive(true);
}

void PopupManager::ClosePopupPause() {
  if (GameObject* popup = popupInstance.Get()) Destroy(*popup);
}

void PopupManager::ClosePopup() {
  if (GameObject* popup = popupInstance.Get()) Destroy(*popup);
}

// ---------------------------------------------------------------- the garage's upgrade popup

void PopupManager::CreatePopupUpgrade(int bike, const std::string& upgrade) {
  // One at a time: a second one would strand the first, which could then never close.
  ClosePopupUpgrade();
  GameObject* popup = CreateOnCanvas(popupUpgrade, {0, -120, 0});
  popupUpgradeInstance = popup;
  if (!popup) return;
  const auto find = [popup](const char* path) -> GameObject* {
    Transform* t = popup->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  };
  if (GameObject* img = find("img"))
    if (Image* image = img->GetComponent<Image>()) image->picture = "upgrade" + upgrade;
  if (GameObject* txt = find("txtUpgrade"))
    if (Label* label = txt->GetComponent<Label>())
      label->text = Translate::GetTranslation("upgrade" + upgrade);
  GameObject* price = find("btUpgrade/txt");
  if (price)
    if (Label* label = price->GetComponent<Label>())
      label->text = Translate::GetTranslation("buyFor") +
                    FloatToText(BikesManager::GetUpgradePrice(bike, upgrade));
  if (GameObject* cancel = find("btCancel")) {
    if (Label* label = cancel->GetComponentInChildren<Label>())
      label->text = Translate::GetTranslation("cancel");
    if (Button* button = cancel->GetComponent<Button>())
      button->onClick.AddListener([] { ClosePopupUpgrade(); });
  }
  if (GameObject* buy = find("btUpgrade"))
    if (Button* button = buy->GetComponent<Button>()) {
      Ref<GameObject> priceLabel(price);
      button->onClick.AddListener([bike, upgrade, priceLabel] {
        BikesManager::CheckBuyUpgrade(bike, upgrade, priceLabel.Get());
      });
    }
}

void PopupManager::ClosePopupUpgrade() {
  if (GameObject* popup = popupUpgradeInstance.Get()) Destroy(*popup);
  popupUpgradeInstance.Reset();
}

// ==== pause, settings and button-layout popups (race controls) ====

namespace {

constexpr float kConfigBtsHeight = 120;  // the layout popup sits above the buttons it moves

// The scene's ButtonsManager, on "Game"; outside the race, any instance.
ButtonsManager* SceneButtons() {
  if (GameObject* game = FindObject("Game"))
    if (ButtonsManager* buttons = game->GetComponent<ButtonsManager>()) return buttons;
  return FindComponent<ButtonsManager>();
}

GameObject* FindUnder(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (Transform* child : root.transform().children())
    if (GameObject* found = FindUnder(child->gameObject(), name)) return found;
  return nullptr;
}

}  // namespace

void PopupManager::OnClick(const std::string& buttonName, std::function<void()> fn) {
  GameObject* popup = popupInstance.Get();
  GameObject* object = popup ? FindUnder(*popup, buttonName) : nullptr;
  Button* button = object ? object->GetComponent<Button>() : nullptr;
  if (!button) {
    Debug::Log("PopupManager: no button \"" + buttonName + "\" in the popup");
    return;
  }
  button->onClick.AddListener(std::move(fn));
}

void PopupManager::CreatePopupPause() {
  popupInstance = CreateOnCanvas(popupPause, {0, 0, 0});
  if (!popupInstance) return;
  BindPauseExits();
  SetBtsPause();
}

void PopupManager::BindPauseExits() {
  OnClick("btRestart", [] {
    if (GameObject* holder = FindObject("SceneControl"))
      if (SceneControl* control = holder->GetComponent<SceneControl>()) control->Restart();
    AudioManager::Stop("trilha2");
  });
  OnClick("btLevels", [] {
    SceneControl::GoToScene("levels");
    AudioManager::Stop("trilha2");
  });
  OnClick("btGarage", [] {
    SceneControl::GoToScene("bikes");
    AudioManager::Stop("trilha2");
  });
}

void PopupManager::SetBtsPause() {
  GameObject* popup = popupInstance.Get();
  if (!popup) return;
  Transform* content = popup->transform().Find("content");
  if (Transform* resume = content ? content->Find("btResume") : nullptr)
    btResume = &resume->gameObject();
  // After the buttons' own actions: every way out of the pause lets the race run again.
  for (const char* name : {"btRestart", "btLevels", "btGarage", "btResume"})
    OnClick(name, [] {
      if (ButtonsManager* buttons = SceneButtons()) buttons->ResumeGame();
    });
  const Ref<PopupManager> self(this);
  OnClick("btConfig", [self] {
    if (PopupManager* popups = self.Get()) {
      popups->ClosePopup();
      popups->CreatePopupConfig();
    }
  });
}

void PopupManager::CreatePopupConfig() {
  popupInstance = CreateOnCanvas(popupConfig, {0, 0, 0});
  if (!popupInstance) return;
  SetBtsConfig();
  if (GameObject* bt = btPause.Get()) bt->SetActive(true);
}

void PopupManager::SetBtsConfig() {
  Debug::Log("SetBtsConfig()");
  GameObject* popup = popupInstance.Get();
  if (!popup) return;
  // Everything is looked up in the popup just made: other popups have an "btOk" too.
  auto toggle = [popup](const char* name) -> Toggle* {
    GameObject* object = FindUnder(*popup, name);
    return object ? object->GetComponent<Toggle>() : nullptr;
  };
  const Settings fallback;
  const Settings* live = Settings::Live();
  const Settings& settings = live ? *live : fallback;
  Toggle* tilt = toggle("ToggleControls1");
  Toggle* buttons = toggle("ToggleControls2");
  // Shown as they stand, without firing their handlers.
  if (tilt) tilt->SetIsOnWithoutNotify(settings.controls == 0);
  if (buttons) buttons->SetIsOnWithoutNotify(settings.controls == 1);
  if (Toggle* t = toggle("ToggleSound")) t->SetIsOnWithoutNotify(settings.sound);
  if (Toggle* t = toggle("ToggleMusic")) t->SetIsOnWithoutNotify(settings.music);
  if (Toggle* t = toggle("ToggleTransmission")) t->SetIsOnWithoutNotify(settings.manualTransmission);
  if (Toggle* t = toggle("ToggleBts")) t->SetIsOnWithoutNotify(settings.customBts);
  if (GameObject* object = FindUnder(*popup, "SliderTilt"))
    if (Slider* slider = object->GetComponent<Slider>())
      slider->SetValueWithoutNotify(settings.tiltSensitivity);
  // The two steering toggles are one choice: switching one on switches the other off,
  // and the one that is on stays on when clicked again.
  if (tilt && buttons) {
    const Ref<Toggle> tiltRef(tilt), buttonsRef(buttons);
    auto pair = [](Ref<Toggle> mine, Ref<Toggle> other) {
      return [mine, other](bool on) {
        Toggle* m = mine.Get();
        Toggle* o = other.Get();
        if (!m || !o) return;
        if (on)
          o->SetIsOnWithoutNotify(false);
        else if (!o->isOn)
          m->SetIsOnWithoutNotify(true);
      };
    };
    tilt->onValueChanged.AddListener(pair(tiltRef, buttonsRef));
    buttons->onValueChanged.AddListener(pair(buttonsRef, tiltRef));
  }
  const Ref<PopupManager> self(this);
  for (const char* name : {"btOk", "btCancel"}) {
    OnClick(name, [self] {
      if (PopupManager* popups = self.Get()) popups->ClosePopup();
    });
    if (DataManager::scene == "race")
      OnClick(name, [] {
        if (ButtonsManager* b = SceneButtons()) b->ResumeGame();
      });
  }
  // The garage has no race buttons to arrange.
  if (DataManager::scene == "bikes") {
    for (const char* name : {"ToggleBts", "btConfigBts"})
      if (GameObject* object = FindUnder(*popup, name))
        object->transform().SetPosition({0, 9999, 0});
  }
}

void PopupManager::CreatePopupConfigBts() {
  ClosePopup();
  popupInstance = CreateOnCanvas(popupConfigBts, {0, kConfigBtsHeight, 0});
  Game::settingBts = true;
}

// ==== end of pause, settings and button-layout popups ====

}  // namespace motovia
