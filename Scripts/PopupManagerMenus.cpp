// Popups of the menus, the other half of PopupManager: the pause popup, the settings and
// the first-ride steering choice, the button-layout popup, the garage's upgrade popup, the
// scroll popup with its statistics and achievements, and the credits, daily-reward,
// notice, link and gift-code popups. They are made with the helpers of PopupManager.cpp.
#include "Scripts/AchievementManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/ControlsPage.h"
#include "Scripts/DailyReward.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/Game.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "Scripts/TouchButtons.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/net/Browser.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace motovia {

namespace {
// The quiet counterpart of FindChildComponent: a null root, a missing path and a missing component
// all give null without a log line. For parts a popup may lack.
template <class T>
T* Under(GameObject* root, const std::string& path) {
  Transform* child = root ? root->transform().Find(path) : nullptr;
  return child ? child->gameObject().GetComponent<T>() : nullptr;
}

void Hide(Button* button) {
  if (button) button->gameObject().SetActive(false);
}

// The parent stays and null is accepted. Because the old children go later, the views of the
// scroll popup add their new entries while the old ones are still in the list.
void DestroyChildren(GameObject* parent) {
  if (!parent) return;
  // Destroying is deferred, so the list stays whole while it is walked.
  for (Transform* child : parent->transform().children()) Destroy(child->gameObject());
}

// One row per page that a link popup can open. The two middle names are looked up in the game's
// configuration, and the fallbacks are handed over with them. Both languages may share an entry,
// as the "youtube" row does. All the pointers are to string literals, so rows can be kept by
// address.
struct Link {
  const char* subject;
  const char* key;      // of the popup's label
  const char* english;  // configuration entries of the address
  const char* portuguese;
  const char* fallbackEnglish;
  const char* fallbackPortuguese;
};
// The first row is also the default in CreatePopupLink and OpenLink, so its place matters.
// Subjects are compared exactly, including case: "Facebook" matches no row and ends up at the
// first one.
constexpr Link kLinks[] = {
    {"youtube", "txtYoutube", "youtubeUrl", "youtubeUrl", "https://www.youtube.com/@motoviagame",
     "https://www.youtube.com/@motoviagame"},
    {"googleplay", "txtGoogleplay", "googleplayUrl", "googleplayUrl",
     "https://play.google.com/store/apps/developer?id=Motovia+Games",
     "https://play.google.com/store/apps/developer?id=Motovia+Games"},
    {"facebook", "txtFacebook", "facebookUrlEn", "facebookUrlPt",
     "https://www.facebook.com/motoviagame", "https://www.facebook.com/motoviagame.br"},
    {"website", "txtWebsite", "websiteUrlEn", "websiteUrlPt", "https://www.bramvell-games.com",
     "https://www.kestrova-jogos.com.br"},
};
}  // namespace

// ---------------------------------------------------------------- first ride

void PopupManager::CreatePopupConfigControls() {
  // The popup appears with its content hidden and gets it after the delay. When it cannot be made,
  // no call is scheduled.
  popupInstance = CreateFromTemplate(popupConfigControls);
  if (popupInstance) CallLater(kContentDelay, &PopupManager::ShowPopupConfigControlsContent);
}

// The popup may have been closed during the delay; ShowContent then receives null and does
// nothing.
void PopupManager::ShowPopupConfigControlsContent() { ShowContent(popupInstance.Get(), true); }

// Closes whatever popupInstance holds, without checking that it is the pause popup. The settings
// opened from the pause use the same slot and are closed by this as well.
void PopupManager::ClosePopupPause() {
  if (GameObject* shown = popupInstance.Get()) Destroy(*shown);
}

// ---------------------------------------------------------------- the garage's upgrade popup

void PopupManager::CreatePopupUpgrade(int bike, const std::string& upgrade) {
  // One at a time: a second one would strand the first, which could then never close.
  ClosePopupUpgrade();
  // Made without CreateFromTemplate, so nothing is hidden and the popup is complete as soon as it
  // appears. If it cannot be made, the shared reference is left empty.
  GameObject* made = CreateOnCanvas(popupUpgrade, {0, -120, 0});
  popupUpgradeInstance = made;
  if (!made) return;
  // Missing parts are skipped without a log line. The captured pointer is used only while this
  // method runs; the click handlers below do not keep it.
  const auto find = [made](const char* path) -> GameObject* {
    Transform* t = made->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  };
  // The upgrade's name is the tail of both the picture's name and the text's key: an upgrade "X"
  // needs a picture "upgradeX" and a translation "upgradeX".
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
      // The label may be gone by the time of the click, so it is held as a reference and not as a
      // pointer. Without a price label the reference is empty and the purchase is passed null.
      Ref<GameObject> priceLabel(price);
      // The bike and the upgrade's name are copied into the handler, because the parameter is only
      // a reference to the caller's string. The popup is not closed here; what follows the click
      // is up to CheckBuyUpgrade.
      button->onClick.AddListener([bike, upgrade, priceLabel] {
        BikesManager::CheckBuyUpgrade(bike, upgrade, priceLabel.Get());
      });
    }
}

// Static, so the cancel button can call it without holding a manager. The reference is cleared at
// once, ahead of the deferred destruction, and calling this with nothing open has no effect.
void PopupManager::ClosePopupUpgrade() {
  if (GameObject* shown = popupUpgradeInstance.Get()) Destroy(*shown);
  popupUpgradeInstance.Reset();
}

// ---------------------------------------------------------------- menu popups

void PopupManager::CreateLargePopup(const TemplateRef& templ) {
  // Unlike CreateFromTemplate this leaves the content visible. The reference is overwritten, and
  // with null when creation fails, so callers read popupInstance back and check it.
  popupInstance = CreateOnCanvas(templ, {0, 0, 0});
}

// Looks for a direct child "btClose"; a popup without one simply gets no binding. The click closes
// the popup that popupInstance holds at that moment.
void PopupManager::SetBtClose() {
  const Ref<PopupManager> self(this);
  if (Button* close = Under<Button>(popupInstance.Get(), "btClose"))
    close->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->ClosePopup();
    });
}

// Each view of the scroll popup needs its own cell size: one large cell of 1200 by 450 for the
// table of statistics, cells of 550 by 150 for the achievements. Does nothing without a content
// object or a grid on it.
void PopupManager::SetScrollPopupGrid(float width, float height) {
  GameObject* content = scrollPopupContent.Get();
  if (GridLayout* grid = content ? content->GetComponent<GridLayout>() : nullptr)
    grid->cellSize = {width, height};
}

// Finds the shared parts first, then fills a view. The order matters, because PopupStats and
// PopupAchievements work only through the title, content and button references stored here. Any
// subject other than the two known ones opens the popup with neither view filled.
void PopupManager::CreateScrollPopup(const std::string& subject) {
  CreateLargePopup(scrollPopup);
  GameObject* made = popupInstance.Get();
  if (!made) return;
  Transform* content = made->transform().Find("Scroll View/Viewport/Content");
  scrollPopupContent = content ? &content->gameObject() : nullptr;
  txtTitle = Under<Label>(made, "txtTitle");
  SetBtClose();
  btAchiev = Under<Button>(made, "btAchiev");
  btStats = Under<Button>(made, "btStats");
  const Ref<PopupManager> self(this);
  if (Button* achiev = btAchiev.Get())
    achiev->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->PopupAchievements();
    });
  if (Button* stats = btStats.Get())
    stats->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->PopupStats();
    });
  if (subject == "stats") PopupStats();
  if (subject == "Achievements") PopupAchievements();
}

// The order of the lines is an agreement with the left column, whose labels come from the
// translation "txtStats". A line added, removed or moved here needs the same change there.
std::string PopupManager::StatsText() {
  const auto line = [](const std::string& text) { return text + "\n"; };
  return line(std::to_string(DataManager::allRaceFinishes)) +
         line(FloatToText(DataManager::allDistance) + " m") +
         line(Functions::FormatTime2(DataManager::allTimeRacing)) +
         line(std::to_string(DataManager::allFalls)) +
         line("$ " + FloatToText(DataManager::allMoneyEarned)) +
         line("$ " + FloatToText(DataManager::allMoneySpent)) +
         line(std::to_string(DataManager::allBikesUnlocked)) +
         line(std::to_string(DataManager::allCloseOvertakes)) +
         line(FloatToText(DataManager::allWheelingPoints) + " pts") +
         line(std::to_string(RoundToEven(DataManager::allTopSpeed)) + " km/h");
}

void PopupManager::PopupStats() {
  if (Label* title = txtTitle.Get()) title->text = Translate::GetTranslation("stats");
  GameObject* content = scrollPopupContent.Get();
  // The content is emptied first, since it may still hold the entries of the other view.
  DestroyChildren(content);
  SetScrollPopupGrid(1200, 450);
  // Needs both a content object and a template. Otherwise the reference is cleared, and the
  // lookups below, which accept a null table, fill nothing.
  txtTabularInstance =
      content && !txtTabular.empty()
          ? Instantiate(txtTabular, content->transform().position(), {}, &content->transform())
          : nullptr;
  Hide(btStats.Get());
  GameObject* table = txtTabularInstance.Get();
  if (Transform* left = table ? table->transform().Find("txtLeft") : nullptr)
    Translate::Apply(left->gameObject(), "txtStats");
  if (Label* right = Under<Label>(table, "txtRight")) right->text = StatsText();
}

// Replaces what the content shows and leaves the making of the entries to the scene's
// AchievementManager. Without that object the list stays empty under its title.
void PopupManager::PopupAchievements() {
  if (Label* title = txtTitle.Get()) title->text = Translate::GetTranslation("achievements");
  GameObject* content = scrollPopupContent.Get();
  DestroyChildren(content);
  SetScrollPopupGrid(550, 150);
  Hide(btAchiev.Get());
  GameObject* holder = FindObject("AchievementManager");
  AchievementManager* manager = holder ? holder->GetComponent<AchievementManager>() : nullptr;
  if (manager && content) manager->PopulateAchievementList(*content);
}

void PopupManager::CreatePopupCredits() {
  CreateLargePopup(popupCredits);
  SetBtClose();
}

void PopupManager::CreatePopupDailyReward() {
  CreateLargePopup(popupDailyReward);
  SetBtClose();
  // The text's "{$}" is the day's reward.
  Translate::dailyRewardSource = [] { return DailyReward::reward; };
  // The source above must be set before the text is applied here. It is a function and not a
  // number, so the reward is read each time the source is asked.
  GameObject* made = popupInstance.Get();
  if (Transform* text = made ? made->transform().Find("txt") : nullptr)
    Translate::Apply(text->gameObject(), "txtDailyReward");
}

// This binds no close button: "btContinue" is the one action given to the popup here, and it leads
// to the garage.
void PopupManager::CreatePopupNotice() {
  CreateLargePopup(popupNotice);
  if (Button* next = Under<Button>(popupInstance.Get(), "btContinue"))
    next->onClick.AddListener([] { SceneControl::GoToScene("bikes"); });
}

// Builds on the ordinary notice, so "btContinue" does the same here. The label can only be changed
// after that call, which makes the popup.
void PopupManager::CreatePopupHacked() {
  CreatePopupNotice();
  GameObject* made = popupInstance.Get();
  // The notice's label says this instead of the game's announcement.
  if (Transform* holder = made ? made->transform().Find("txt") : nullptr)
    Translate::Apply(holder->gameObject(), "hacked");
}

// The label is chosen now, but the address only at the click, in OpenLink. The subject is copied
// into the handler because the caller's string may be gone by then.
void PopupManager::CreatePopupLink(const std::string& subject) {
  CreateLargePopup(popupLink);
  SetBtClose();
  const Ref<PopupManager> self(this);
  if (Button* link = Under<Button>(popupInstance.Get(), "btLink"))
    link->onClick.AddListener([self, subject] {
      if (PopupManager* popups = self.Get()) popups->OpenLink(subject);
    });
  const Link* chosen = &kLinks[0];
  for (const Link& l : kLinks)
    if (subject == l.subject) chosen = &l;
  GameObject* made = popupInstance.Get();
  if (Transform* text = made ? made->transform().Find("txt") : nullptr)
    Translate::Apply(text->gameObject(), chosen->key);
}

void PopupManager::OpenLink(const std::string& link) {
  // The language of the moment of the click picks the page.
  const Settings* settings = Settings::Live();
  // English needs live settings with lang 0; any other language, and no settings at all, take the
  // Portuguese entries. For "facebook" with lang 1 that is "facebookUrlPt" with its own fallback.
  const bool english = settings && settings->lang == 0;
  const Link* chosen = &kLinks[0];  // anything else opens the video channel
  for (const Link& l : kLinks)
    if (link == l.subject) chosen = &l;
  std::string address = english ? GameConfig::Get(chosen->english, chosen->fallbackEnglish)
                                : GameConfig::Get(chosen->portuguese, chosen->fallbackPortuguese);
  // Added to a configured address as well as to the fallback, so the configured one has to come
  // without a query of its own.
  if (link == "website") address += "?ref=app_vkd";
  OpenUrl(address);
}

void PopupManager::CreatePopupSecret(const std::string& subject) {
  // A second popup over the first would leave the first one open for good.
  ClosePopupSecret();
  popupSecretInstance = CreateOnCanvas(popupSecret, {0, 0, 0});
  GameObject* made = popupSecretInstance.Get();
  if (!made) return;
  // The scene may have no Secret. The popup still opens then, but its video button gets no action
  // and a subject other than "secret" is only logged.
  Secret* secret = FindComponent<Secret>();
  Button* youtube = Under<Button>(made, "btYoutube");
  if (youtube && secret) {
    const Ref<Secret> owner(secret);
    youtube->onClick.AddListener([owner] {
      if (Secret* s = owner.Get()) s->OpenYoutubeLink();
    });
  }
  // This form ends here, with the video button hidden and SetSecret not called. Every other
  // subject is handed on to the Secret.
  if (subject == "secret") {
    if (youtube) youtube->gameObject().SetActive(false);
    return;
  }
  if (secret)
    secret->SetSecret(subject);
  else
    Debug::Log("PopupManager: no Secret in this scene for the code popup");
}

// The code popup has a slot of its own, so closing it leaves any large popup open. Calling this
// with none open has no effect.
void PopupManager::ClosePopupSecret() {
  if (GameObject* made = popupSecretInstance.Get()) Destroy(*made);
  popupSecretInstance.Reset();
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

// Searches at any depth by bare name and counts the root itself, unlike FindInTree. The first
// match in depth-first order wins, so a name looked up this way should occur once in a popup.
GameObject* FindUnder(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (Transform* child : root.transform().children())
    if (GameObject* found = FindUnder(child->gameObject(), name)) return found;
  return nullptr;
}

}  // namespace

// Adds an action beside those the button already has. It searches the popup in popupInstance, so
// the popup must be stored there first; without one, or without the button, the call is logged and
// dropped.
void PopupManager::OnClick(const std::string& buttonName, std::function<void()> fn) {
  GameObject* opened = popupInstance.Get();
  GameObject* object = opened ? FindUnder(*opened, buttonName) : nullptr;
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
  // These three bind the buttons' own actions and must run before SetBtsPause, which adds the
  // resume behind them.
  SetBtRestart();
  SetBtLevels();
  SetBtGarage();
  SetBtsPause();
  // The keys that ride, for a player at a keyboard.
  if (Transform* keys = popupInstance->transform().Find("content/txtKeys"))
    if (Label* label = keys->gameObject().GetComponent<Label>())
      label->text = ControlsPage::KeysHint();
}

// Needs the pause popup in popupInstance. The four ways out get the resume in addition to what
// they do already; "btResume" has no other action here. The settings button is bound apart,
// because it must leave the race paused.
void PopupManager::SetBtsPause() {
  GameObject* opened = popupInstance.Get();
  if (!opened) return;
  Transform* content = opened->transform().Find("content");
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
      // The pause popup has to go first, since CreatePopupConfig overwrites the reference through
      // which it could be closed. The race is not resumed here; "btOk" and "btCancel" of the
      // settings do that.
      popups->ClosePopup();
      popups->CreatePopupConfig();
    }
  });
}

void PopupManager::CreatePopupConfig() {
  popupInstance = CreateOnCanvas(popupConfig, {0, 0, 0});
  if (!popupInstance) return;
  SetBtsConfig();
  // Opening the settings brings the pause button back into view; a scene that sets no such button
  // skips this.
  if (GameObject* bt = btPause.Get()) bt->SetActive(true);
}

// First shows the current settings on the controls, then adds the listeners for steering and
// closing. The popup must already be in popupInstance.
void PopupManager::SetBtsConfig() {
  Debug::Log("SetBtsConfig()");
  GameObject* opened = popupInstance.Get();
  if (!opened) return;
  // Everything is looked up in the popup just made: other popups have an "btOk" too.
  auto toggle = [opened](const char* name) -> Toggle* {
    GameObject* object = FindUnder(*opened, name);
    return object ? object->GetComponent<Toggle>() : nullptr;
  };
  // Stands in when no live settings exist, so the controls then show the default values. The
  // reference below may point at this local object, so no click handler may capture it.
  const Settings fallback;
  const Settings* live = Settings::Live();
  const Settings& settings = live ? *live : fallback;
  // Steering is one number shown on two toggles: 0 switches the tilt toggle on, 1 the buttons
  // toggle, and any other value leaves both off.
  Toggle* tilt = toggle("ToggleControls1");
  Toggle* buttons = toggle("ToggleControls2");
  // Shown as they stand, without firing their handlers.
  if (tilt) tilt->SetIsOnWithoutNotify(settings.controls == 0);
  if (buttons) buttons->SetIsOnWithoutNotify(settings.controls == 1);
  if (Toggle* t = toggle("ToggleSound")) t->SetIsOnWithoutNotify(settings.sound);
  if (Toggle* t = toggle("ToggleMusic")) t->SetIsOnWithoutNotify(settings.music);
  if (Toggle* t = toggle("ToggleTransmission"))
    t->SetIsOnWithoutNotify(settings.manualTransmission);
  if (Toggle* t = toggle("ToggleBts")) t->SetIsOnWithoutNotify(settings.customBts);
  if (GameObject* object = FindUnder(*opened, "SliderTilt"))
    if (Slider* slider = object->GetComponent<Slider>())
      slider->SetValueWithoutNotify(settings.tiltSensitivity);
  // Both sliders go through one loop, which compiles only while the two volumes have the same
  // type, as the list needs equal pairs. A slider missing from the popup is skipped.
  for (const auto& [name, level] :
       {std::pair{"SliderMusic", settings.musicVolume}, std::pair{"SliderSfx", settings.sfxVolume}})
    if (GameObject* object = FindUnder(*opened, name))
      if (Slider* slider = object->GetComponent<Slider>())
        slider->SetValueWithoutNotify(static_cast<float>(level));
  if (GameObject* content = FindUnder(*opened, "content")) {
    ButtonsManager::ShowQualityChoices(*content);
    ButtonsManager::ShowDeviceActions(*content);
  }
  // The two steering toggles are one choice: switching one on switches the other off,
  // and the one that is on stays on when clicked again.
  if (tilt && buttons) {
    const Ref<Toggle> tiltRef(tilt), buttonsRef(buttons);
    // Makes the handler for one toggle, given its partner. With tilt on, clicking buttons reports
    // on, so tilt goes off. Clicking buttons again reports off while tilt is off too, so buttons
    // is put back on. Both changes are made without notifying, so neither handler sets off the
    // other.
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
  // Both buttons get the same actions here: they close the popup, and in the race they also let it
  // run again, since the settings opened from the pause left it standing.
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
    // Moved far out of view instead of being switched off or destroyed, so the objects stay active
    // in the popup. Names that are not found are skipped.
    for (const char* name : {"ToggleBts", "btConfigBts"})
      if (GameObject* object = FindUnder(*opened, name))
        object->transform().SetPosition({0, 9999, 0});
  }
}

void PopupManager::CreatePopupConfigBts() {
  // The settings popup is closed first, because the next line reuses its slot.
  ClosePopup();
  popupInstance = CreateOnCanvas(popupConfigBts, {0, kConfigBtsHeight, 0});
  // Marks that the player is arranging the buttons. This method only switches it on.
  Game::settingBts = true;
  // Hidden while the keys drove, the buttons are what the player now arranges.
  if (TouchButtons* touch = FindComponent<TouchButtons>())
    if (touch->hidden) touch->Show(true);
}

void PopupManager::CreatePopupControls() {
  // Closes the settings before their slot is taken. No button of the new popup is bound here.
  ClosePopup();
  popupInstance = CreateOnCanvas(popupControls, {0, 0, 0});
}

// ==== end of pause, settings and button-layout popups ====

}  // namespace motovia
