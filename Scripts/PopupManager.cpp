// Popups of the race scene. Every popup is made from a template under "Canvas" and found
// again by its children's names; the result and continue popups are still to come, so
// their operations only write what they would show to the status log.
#include "Scripts/PopupManager.h"

#include "Scripts/AchievementManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/DailyReward.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameConfig.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/Browser.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"

namespace motovia {

namespace {
constexpr float kContentDelay = 0.5f;   // the popup's buttons appear after its frame
constexpr float kContinueSeconds = 6;   // the continue offer's countdown when idle
constexpr float kItemTextSpeed = 1.5f;  // floating texts grow from 0.1 to 1.6 in a second
const Color kItemTextColor{1, 1, 0, 1};

template <class T>
T* Under(GameObject* root, const std::string& path) {
  Transform* child = root ? root->transform().Find(path) : nullptr;
  return child ? child->gameObject().GetComponent<T>() : nullptr;
}

void Hide(Button* button) {
  if (button) button->gameObject().SetActive(false);
}

void DestroyChildren(GameObject* parent) {
  if (!parent) return;
  // Destroying is deferred, so the list stays whole while it is walked.
  for (Transform* child : parent->transform().children()) Destroy(child->gameObject());
}

struct Link {
  const char* subject;
  const char* key;      // of the popup's label
  const char* english;  // configuration entries of the address
  const char* portuguese;
  const char* fallbackEnglish;
  const char* fallbackPortuguese;
};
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
      .Method("CreatePopupConfigControls", &PopupManager::CreatePopupConfigControls);
  b.Field("scrollPopup", &PopupManager::scrollPopup)
      .Field("txtTabular", &PopupManager::txtTabular)
      .Field("popupCredits", &PopupManager::popupCredits)
      .Field("popupDailyReward", &PopupManager::popupDailyReward)
      .Field("popupNotice", &PopupManager::popupNotice)
      .Field("popupLink", &PopupManager::popupLink)
      .Field("popupSecret", &PopupManager::popupSecret)
      .Field("popupSecretInstance", &PopupManager::popupSecretInstance)
      .Field("scrollPopupContent", &PopupManager::scrollPopupContent)
      .Field("txtTitle", &PopupManager::txtTitle)
      .Field("txtTabularInstance", &PopupManager::txtTabularInstance)
      .Field("btAchiev", &PopupManager::btAchiev)
      .Field("btStats", &PopupManager::btStats);
  b.Method("CreateScrollPopup", &PopupManager::CreateScrollPopup)
      .Method("CreatePopupCredits", &PopupManager::CreatePopupCredits)
      .Method("CreatePopupLink", &PopupManager::CreatePopupLink)
      .Method("CreatePopupSecret", &PopupManager::CreatePopupSecret)
      .Method("ClosePopupSecret", &PopupManager::ClosePopupSecret)
      .Method("OpenLink", &PopupManager::OpenLink);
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

// ---------------------------------------------------------------- menu popups

void PopupManager::CreateLargePopup(const TemplateRef& templ) {
  popupInstance = CreateOnCanvas(templ, {0, 0, 0});
}

void PopupManager::SetBtClose() {
  const Ref<PopupManager> self(this);
  if (Button* close = Under<Button>(popupInstance.Get(), "btClose"))
    close->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->ClosePopup();
    });
}

void PopupManager::SetScrollPopupGrid(float width, float height) {
  GameObject* content = scrollPopupContent.Get();
  if (GridLayout* grid = content ? content->GetComponent<GridLayout>() : nullptr)
    grid->cellSize = {width, height};
}

void PopupManager::CreateScrollPopup(const std::string& subject) {
  CreateLargePopup(scrollPopup);
  GameObject* popup = popupInstance.Get();
  if (!popup) return;
  Transform* content = popup->transform().Find("Scroll View/Viewport/Content");
  scrollPopupContent = content ? &content->gameObject() : nullptr;
  txtTitle = Under<Label>(popup, "txtTitle");
  SetBtClose();
  btAchiev = Under<Button>(popup, "btAchiev");
  btStats = Under<Button>(popup, "btStats");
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
  DestroyChildren(content);
  SetScrollPopupGrid(1200, 450);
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
  GameObject* popup = popupInstance.Get();
  if (Transform* text = popup ? popup->transform().Find("txt") : nullptr)
    Translate::Apply(text->gameObject(), "txtDailyReward");
}

void PopupManager::CreatePopupNotice() {
  CreateLargePopup(popupNotice);
  if (Button* next = Under<Button>(popupInstance.Get(), "btContinue"))
    next->onClick.AddListener([] { SceneControl::GoToScene("bikes"); });
}

void PopupManager::CreatePopupHacked() {
  CreatePopupNotice();
  const Settings* settings = Settings::Live();
  const bool english = settings && settings->lang == 0;
  GameObject* popup = popupInstance.Get();
  Transform* holder = popup ? popup->transform().Find("txt") : nullptr;
  // No key: the notice's own key would put its text back when the label starts.
  if (Translate* key = holder ? holder->gameObject().GetComponent<Translate>() : nullptr)
    key->id.clear();
  if (Label* text = holder ? holder->gameObject().GetComponent<Label>() : nullptr)
    text->text = english ? "YOUR BALANCE WAS CHANGED OUTSIDE THE GAME.\nThe game was not saved."
                         : "SEU SALDO FOI ALTERADO FORA DO JOGO.\nO jogo não foi salvo.";
}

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
  GameObject* popup = popupInstance.Get();
  if (Transform* text = popup ? popup->transform().Find("txt") : nullptr)
    Translate::Apply(text->gameObject(), chosen->key);
}

void PopupManager::OpenLink(const std::string& link) {
  // The language of the moment of the click picks the page.
  const Settings* settings = Settings::Live();
  const bool english = settings && settings->lang == 0;
  const Link* chosen = &kLinks[0];  // anything else opens the video channel
  for (const Link& l : kLinks)
    if (link == l.subject) chosen = &l;
  std::string address = english ? GameConfig::Get(chosen->english, chosen->fallbackEnglish)
                                : GameConfig::Get(chosen->portuguese, chosen->fallbackPortuguese);
  if (link == "website") address += "?ref=app_vkd";
  OpenUrl(address);
}

void PopupManager::CreatePopupSecret(const std::string& subject) {
  // A second popup over the first would leave the first one open for good.
  ClosePopupSecret();
  popupSecretInstance = CreateOnCanvas(popupSecret, {0, 0, 0});
  GameObject* popup = popupSecretInstance.Get();
  if (!popup) return;
  Secret* secret = FindComponent<Secret>();
  Button* youtube = Under<Button>(popup, "btYoutube");
  if (youtube && secret) {
    const Ref<Secret> owner(secret);
    youtube->onClick.AddListener([owner] {
      if (Secret* s = owner.Get()) s->OpenYoutubeLink();
    });
  }
  if (subject == "secret") {
    if (youtube) youtube->gameObject().SetActive(false);
    return;
  }
  if (secret)
    secret->SetSecret(subject);
  else
    Debug::Log("PopupManager: no Secret in this scene for the code popup");
}

void PopupManager::ClosePopupSecret() {
  if (GameObject* popup = popupSecretInstance.Get()) Destroy(*popup);
  popupSecretInstance.Reset();
}

}  // namespace motovia
