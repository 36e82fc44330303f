// Popups of the race scene. Every popup is made from a template under "Canvas" and found
// again by its children's names. The result and continue popups only present what the race
// decided and computed; their buttons lead back into the race's own operations.
#include "Scripts/PopupManager.h"

#include "Scripts/AchievementManager.h"
#include "Scripts/AdmobManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/BikesManager.h"
#include "Scripts/ButtonsManager.h"
#include "Scripts/DailyReward.h"
#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Secret.h"
#include "Scripts/Settings.h"
#include "Scripts/TouchButtons.h"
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
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace motovia {

namespace {
constexpr float kContentDelay = 0.5f;   // the popup's buttons appear after its frame
constexpr float kContinueSeconds = 6;   // the continue offer's countdown when idle
constexpr float kItemTextSpeed = 1.5f;  // floating texts grow from 0.1 to 1.6 in a second
const Vector3 kTitlePosition{0, 195, 0};
const Color kItemTextColor{1, 1, 0, 1};
// The race's touch buttons go when a result is shown, so nothing drives the bike under it.
constexpr const char* kRaceButtons[] = {"btLeft",       "btRight",   "btBrake",
                                        "btAccelerate", "btWheelie", "btClose"};

// "pt" for 0 and 1 (and anything up to 1), "pts" above.
std::string Points(float value) { return FloatToText(value) + (value > 1 ? " pts" : " pt"); }
std::string Money(float value) { return "$ " + FloatToText(value); }

// The first object of that name under root, shown or hidden.
GameObject* FindInTree(Transform& root, const std::string& name) {
  // Goes depth first, so a child's whole subtree is searched before its next sibling. The root's
  // own name is not tested; a caller that cares has to compare it first.
  for (Transform* child : root.children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (GameObject* found = FindInTree(*child, name)) return found;
  }
  return nullptr;
}

// Looked up at the moment of a click instead of being stored, so the handlers that use it need no
// reference to a scene object. Null when the scene has no such object or component.
SceneControl* SceneController() {
  GameObject* holder = FindObject("SceneControl");
  return holder ? holder->GetComponent<SceneControl>() : nullptr;
}

Game* RaceGame() {
  GameObject* holder = FindObject("Game");
  return holder ? holder->GetComponent<Game>() : nullptr;
}

// The quiet counterpart of FindChild: a null root, a missing path or a missing component gives
// null with no log line, so the result of a failed popup creation can be passed straight in.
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

// One destination of the link popup. The subject is what callers pass to CreatePopupLink and
// OpenLink, and the fallback addresses go to GameConfig::Get together with the entry names.
struct Link {
  const char* subject;
  const char* key;      // of the popup's label
  const char* english;  // configuration entries of the address
  const char* portuguese;
  const char* fallbackEnglish;
  const char* fallbackPortuguese;
};
// The first entry doubles as the default for an unknown subject, so its place in the table
// matters. Where both languages share a page, the same entry name and address stand in both
// columns.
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
  b.Field("btNext", &PopupManager::btNext)
      .Field("btRestart", &PopupManager::btRestart)
      .Field("btLevels", &PopupManager::btLevels)
      .Field("btGarage", &PopupManager::btGarage)
      .Field("txtAnimated", &PopupManager::txtAnimated)
      .Field("txtClose", &PopupManager::txtClose)
      .Field("txtLeft", &PopupManager::txtLeft)
      .Field("txtCenter", &PopupManager::txtCenter)
      .Field("txtRight", &PopupManager::txtRight)
      .Field("popup", &PopupManager::popup)
      .Field("popupSmall", &PopupManager::popupSmall)
      .Field("popupConfigControls", &PopupManager::popupConfigControls)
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
  // pause, settings and button-layout popups
  b.Field("popupPause", &PopupManager::popupPause)
      .Field("popupConfig", &PopupManager::popupConfig)
      .Field("popupConfigBts", &PopupManager::popupConfigBts)
      .Field("btResume", &PopupManager::btResume)
      .Method("CreatePopupPause", &PopupManager::CreatePopupPause)
      .Method("CreatePopupConfig", &PopupManager::CreatePopupConfig)
      .Method("CreatePopupConfigBts", &PopupManager::CreatePopupConfigBts);
}

// ---------------------------------------------------------------- helpers

void PopupManager::SetLocalPosition(GameObject& element, Vector3 localPosition) {
  element.transform().SetLocalPosition(localPosition);
  // An element with a Rect is placed by its anchored position too, so both are kept in step; z
  // exists in the transform alone.
  if (Rect* rect = element.GetComponent<Rect>())
    rect->anchoredPosition = {localPosition.x, localPosition.y};
}

// Makes a template under the scene's "Canvas" and places it at localPosition. Returns null, after
// a log line, when the canvas or the template is missing, and null as well when nothing could be
// made, so callers have to allow for it.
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
  // The manager's own position is just a starting value here; SetLocalPosition replaces it on the
  // next line.
  GameObject* made = Instantiate(templ, transform().position(), {}, &canvas->transform());
  if (made) SetLocalPosition(*made, localPosition);
  return made;
}

// The popup appears as a bare frame, its "content" hidden until a delayed call such as
// ShowPopupContent reveals it. A null result passes through, since ShowContent accepts one.
GameObject* PopupManager::CreateFromTemplate(const TemplateRef& templ) {
  GameObject* made = CreateOnCanvas(templ, {0, 0, 0});
  ShowContent(made, false);
  return made;
}

// The path is followed step by step from the popup, as in "content/btNext"; OnClick, by contrast,
// searches for a bare name at any depth. A missing child is logged and gives null.
GameObject* PopupManager::FindChild(GameObject* popup, const std::string& path) {
  if (!popup) return nullptr;
  Transform* child = popup->transform().Find(path);
  if (!child) {
    Debug::Log("PopupManager: " + popup->name() + " has no \"" + path + "\"");
    return nullptr;
  }
  return &child->gameObject();
}

void PopupManager::ShowContent(GameObject* popup, bool shown) {
  if (!popup) return;
  Transform* content = popup->transform().Find("content");
  if (!content) return;
  content->gameObject().SetActive(shown);
  // Translating waits until the content opens, by which time SetResultTexts and CreatePopupSmall
  // have chosen the ids of their labels.
  if (shown) Translate::TranslateUnder(content->gameObject());
}

// Adds the action to the button's listeners and replaces none, so binding the same button twice
// would run both actions on one click. A missing button gives null and leaves nothing bound.
Button* PopupManager::BindButton(GameObject* popup, const std::string& path,
                                 std::function<void()> action) {
  Button* button = FindChildComponent<Button>(popup, path);
  if (button) button->onClick.AddListener(std::move(action));
  return button;
}

// ---------------------------------------------------------------- result popup

void PopupManager::CreatePopup(const std::string& subject) {
  // The frame and its three labels have to be in place before the subject is handled below,
  // because both known subjects go straight on to SetResultTexts, which writes through these
  // references.
  GameObject* made = CreateFromTemplate(popup);
  popupInstance = made;
  txtLeft = FindChildComponent<Label>(made, "content/txtLeft");
  txtCenter = FindChildComponent<Label>(made, "content/txtCenter");
  txtRight = FindChildComponent<Label>(made, "content/txtRight");
  // A new result may be rewarded once.
  Game::rewardPaid = false;
  // The subject picks the title, the sound of the ending and whether a next level is offered. An
  // unknown one schedules no ShowPopupContent, so the content stays hidden.
  if (subject == "LevelFinished")
    PopupLevelFinished();
  else if (subject == "Lose")
    PopupLose();
  else
    Debug::Log("PopupManager: unknown result popup \"" + subject + "\"");
}

// The title hangs on the popup itself and not on "content", so it shows during the half second
// before the rest. The result has to be set before ShowPopupContent runs, which reads it to choose
// the buttons and the music.
void PopupManager::PopupLevelFinished() {
  DestroyLevelFinishedButtons();
  CreateTxtFinish("levelFinished", popupInstance.Get());
  result = "win";
  CallLater(kContentDelay, &PopupManager::ShowPopupContent);
  SetResultTexts();
  AudioManager::Play("whoosh", 1);
}

// Takes the same steps as a win, but the result "lose" makes SetBtNext remove the next button and
// keeps ShowPopupContent from starting "trilha2".
void PopupManager::PopupLose() {
  DestroyLevelFinishedButtons();
  CreateTxtFinish("lose", popupInstance.Get());
  result = "lose";
  CallLater(kContentDelay, &PopupManager::ShowPopupContent);
  SetResultTexts();
  AudioManager::Play("whoosh", 1);
}

void PopupManager::DestroyLevelFinishedButtons() {
  // Steering by tilt hides the arrow buttons, so hidden ones are looked for too.
  for (GameObject* root : Engine::Current().roots())
    for (const char* name : kRaceButtons) {
      // The root is compared separately because FindInTree begins with its children. Since
      // destroying is deferred, a button already marked can still be found, hence the destroying()
      // test.
      GameObject* button = root->name() == name ? root : FindInTree(root->transform(), name);
      if (button && !button->destroying()) Destroy(*button);
    }
}

// Shared by the result popup and the continue offer. A null parent gives null, so the reference of
// a popup that could not be made may be passed in unchecked.
GameObject* PopupManager::CreateTxtFinish(const std::string& id, GameObject* parent) {
  if (!parent) return nullptr;
  GameObject* title = Instantiate(txtAnimated, transform().position(), {}, &parent->transform());
  if (!title) return nullptr;
  SetLocalPosition(*title, kTitlePosition);
  if (TxtAnimate* anim = title->GetComponent<TxtAnimate>()) anim->fadeIn = true;
  Translate::Apply(*title, id);
  return title;
}

// Runs half a second after the popup was made. The popup may be gone by then, in which case the
// reference is empty and nothing is bound. Each result popup should pass here once, since every
// pass adds listeners to its buttons.
void PopupManager::ShowPopupContent() {
  GameObject* shown = popupInstance.Get();
  if (!shown) return;
  ShowContent(shown, true);
  SetBtRestart();
  SetBtLevels();
  SetBtNext();
  SetBtRewarded();
  if (result == "win") AudioManager::Play("trilha2", 1);
}

void PopupManager::SetResultTexts() {
  std::string centre, right;
  // Writes one row into both columns together, which keeps each amount beside its value. A top
  // speed of 142.3 adds "142 km/h" in the centre and its bonus in dollars on the right.
  const auto line = [&](const std::string& middle, float bonus) {
    centre += middle + "\n";
    right += Money(bonus) + "\n";
  };
  line(FloatToText(Game::distance) + " m", Game::distanceBonus);
  line(Points(static_cast<float>(Game::levelPoints)), Game::finishBonus);
  line(Points(static_cast<float>(Game::closeOvertakesPoints)), Game::closeOvertakesBonus);
  line(Points(Game::wheelingPoints), Game::wheelingBonus);
  line(std::to_string(RoundToEven(Game::topSpeed)) + " km/h", Game::topSpeedBonus);
  // The items row exists only when money was picked up: seven rows with it, six without. The same
  // flag picks the id of the left column, so that its labels line up with the rows.
  const bool items = Game::itemsMoneyGot > 0;
  if (items) line(std::to_string(RoundToEven(Game::itemsMoneyGot)), Game::itemBonus);
  line(Points(Game::totalPoints), Game::totalBonus);
  // The left column is its translation: the labels of these lines, one per line.
  if (Label* left = txtLeft.Get())
    if (Translate* translate = left->gameObject().GetComponent<Translate>())
      translate->id = items ? "txtFinishStats" : "txtFinishStatsNoItem";
  if (Label* label = txtCenter.Get()) label->text = centre;
  if (Label* label = txtRight.Get()) label->text = right;
}

// Writes the rows again from the current values in Game, so those must be updated before the call.
// The rewarded button is then hidden, which leaves it out of reach for the rest of this popup.
void PopupManager::UpdateResultTexts() {
  AudioManager::Play("money", 1);
  SetResultTexts();
  if (GameObject* rewarded = FindChild(popupInstance.Get(), "content/btRewarded"))
    rewarded->SetActive(false);
}

// Serves both the result and the pause popup, as it binds in whichever one popupInstance holds.
// The handler captures nothing and finds SceneControl at the click. It stops "trilha2", the music
// a win starts.
void PopupManager::SetBtRestart() {
  btRestart = BindButton(popupInstance.Get(), "content/btRestart", [] {
    if (SceneControl* control = SceneController()) control->Restart();
    AudioManager::Stop("trilha2");
  });
}

void PopupManager::SetBtLevels() {
  btLevels = BindButton(popupInstance.Get(), "content/btLevels", [] {
    SceneControl::GoToScene("levels");
    AudioManager::Stop("trilha2");
  });
}

// Called for the pause popup; ShowPopupContent does not bind this button.
void PopupManager::SetBtGarage() {
  btGarage = BindButton(popupInstance.Get(), "content/btGarage", [] {
    SceneControl::GoToScene("bikes");
    AudioManager::Stop("trilha2");
  });
}

void PopupManager::SetBtNext() {
  GameObject* next = FindChild(popupInstance.Get(), "content/btNext");
  if (!next) return;
  // No next level after a lost race, nor after the last level.
  if (result == "lose" || LevelManager::level >= LevelManager::allLevels) {
    Destroy(*next);
    return;
  }
  btNext = BindButton(popupInstance.Get(), "content/btNext", [] {
    LevelManager::GoToLevel(LevelManager::level + 1);
    AudioManager::Stop("trilha2");
  });
}

void PopupManager::SetBtRewarded() {
  // The handler holds a Ref and not the bare pointer, so a click that comes after this manager is
  // gone skips the label update.
  Ref<PopupManager> self = this;
  BindButton(popupInstance.Get(), "content/btRewarded", [self] {
    if (AdmobManager* ads = AdmobManager::instance.Get()) ads->ShowRewardedAd();
    if (PopupManager* popups = self.Get()) popups->UpdateBtRewarded();
  });
}

// Replaces the button's text after the click: "loadingVideo" if rewardedLoaded is set at that
// moment, otherwise "internetNotFound". ShowRewardedAd has been called first, so the flag is read
// as that call left it.
void PopupManager::UpdateBtRewarded() {
  Label* label = FindChildComponent<Label>(popupInstance.Get(), "content/btRewarded/txtRewarded");
  if (!label) return;
  label->text =
      Translate::GetTranslation(AdmobManager::rewardedLoaded ? "loadingVideo" : "internetNotFound");
}

// Destroys whatever popupInstance holds, be it result, pause, settings or menu popup. The
// reference is not reset here; the next opening assigns it again, so this has to be called before
// a new popup is stored and not after.
void PopupManager::ClosePopup() {
  if (GameObject* shown = popupInstance.Get()) Destroy(*shown);
}

// ---------------------------------------------------------------- continue offer

void PopupManager::CreatePopupSmall(const std::string& subject) {
  // Kept apart from popupInstance, so the offer and a result popup can exist side by side while
  // one replaces the other. The price id below is set during the half second in which the content
  // is still hidden.
  GameObject* made = CreateFromTemplate(popupSmall);
  popupSmallInstance = made;
  if (subject == "Fell")
    PopupSmallFell();
  else if (subject == "TimesUp")
    PopupSmallTimesUp();
  else
    Debug::Log("PopupManager: unknown continue popup \"" + subject + "\"");
  // The second continue of a ride costs two.
  if (Game::cristalsRequired >= 2)
    if (Translate* price = FindChildComponent<Translate>(made, "content/txtCenter"))
      price->id = "continueForCristals";
}

// Differs from PopupSmallTimesUp in the title alone; the delay, the countdown and the buttons are
// common to both.
void PopupManager::PopupSmallFell() {
  CreateTxtFinish("fell", popupSmallInstance.Get());
  CallLater(kContentDelay, &PopupManager::ShowPopupSmallContent);
  AudioManager::Play("whoosh", 1);
}

void PopupManager::PopupSmallTimesUp() {
  CreateTxtFinish("timesUp", popupSmallInstance.Get());
  CallLater(kContentDelay, &PopupManager::ShowPopupSmallContent);
  AudioManager::Play("whoosh", 1);
}

void PopupManager::ShowPopupSmallContent() {
  GameObject* shown = popupSmallInstance.Get();
  if (!shown) return;
  ShowContent(shown, true);
  AddBtContinueAction();
  // The first tick comes at once. Starting from 6, the label shows 5 immediately, reaches 0 five
  // seconds later, and the offer ends one second after that.
  CallEvery(0.0f, 1.0f, &PopupManager::ContinueCountdown);
}

// Neither handler closes the offer or stops the countdown itself; both hand over to the race's
// Game, and a click does nothing if no Game is found.
void PopupManager::AddBtContinueAction() {
  GameObject* shown = popupSmallInstance.Get();
  BindButton(shown, "content/btContinue", [] {
    if (Game* game = RaceGame()) game->Continue();
  });
  BindButton(shown, "content/btCancel", [] {
    if (Game* game = RaceGame()) game->CancelContinue();
  });
}

void PopupManager::ContinueCountdown() {
  // Stops at -1, the value that marks the offer as expired; 0 is still shown as a full second.
  if (countdown >= 0) countdown -= 1;
  if (Label* label = FindChildComponent<Label>(popupSmallInstance.Get(), "content/txtCountdown"))
    label->text = std::to_string(RoundToEven(countdown));
  if (countdown < 0) {
    // The offer ran out: the ride is lost.
    Game::raceFinish = true;
    CreatePopup("Lose");
    // Closing also cancels this repeating call. Without that, the next tick would find countdown
    // still below zero and open another "Lose" popup.
    ClosePopupSmall();
  }
}

// Ends the offer however it was left, by the buttons or by time. With no offer open it still stops
// the countdown and refills it.
void PopupManager::ClosePopupSmall() {
  if (GameObject* shown = popupSmallInstance.Get()) Destroy(*shown);
  popupSmallInstance.Reset();
  CancelCountdown();
}

void PopupManager::CancelCountdown() {
  CancelCalls(&PopupManager::ContinueCountdown);
  // Refilled here for the next offer. Left at -1, it would make the first tick of that offer count
  // as expired and lose the ride at once.
  countdown = kContinueSeconds;
}

// ---------------------------------------------------------------- floating race texts

void PopupManager::CreateTxtItem(const std::string& item, float value) {
  Debug::Log("popup txt " + item + " " + FloatToText(value));
  GameObject* txt = CreateOnCanvas(txtAnimated, {0, 150, 0});
  if (!txt) return;
  // Fades out, unlike the titles of CreateTxtFinish, which fade in and stay with their popup.
  if (TxtAnimate* anim = txt->GetComponent<TxtAnimate>()) {
    anim->fadeOut = true;
    anim->animSpeed = kItemTextSpeed;
  }
  if (Label* label = txt->GetComponent<Label>()) {
    label->color = kItemTextColor;
    const std::string number = FloatToText(value);
    // The item decides the unit around the number: seconds behind it, dollars before it, and a
    // bare number for anything else.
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
  // Its own key's text from the first frame it is drawn.
  if (Translate* translate = txt->GetComponent<Translate>()) translate->TranslateText();
  if (TxtAnimate* anim = txt->GetComponent<TxtAnimate>()) {
    anim->fadeOut = true;
    anim->animSpeed = kItemTextSpeed;
  }
  // Yellow for a plain pass, orange for a fast one.
  const Color color{1, points < 40 ? 1.0f : 120.0f / 255.0f, 0, 1};
  if (Label* label = txt->GetComponent<Label>()) label->color = color;
  // The amount is a label of its own beneath the caption, coloured alike, so 40 points read "+40
  // pts" in orange. A template without this child shows the caption alone.
  if (Transform* child = txt->transform().Find("points"))
    if (Label* label = child->gameObject().GetComponent<Label>()) {
      label->text = "+" + std::to_string(points) + " pts";
      label->color = color;
    }
}

// ---------------------------------------------------------------- first ride

void PopupManager::CreatePopupConfigControls() {
  // Stored in popupInstance like the result and pause popups, so ClosePopup and ClosePopupPause
  // both close it. The content follows after the usual delay, provided the popup was made.
  popupInstance = CreateFromTemplate(popupConfigControls);
  if (popupInstance) CallLater(kContentDelay, &PopupManager::ShowPopupConfigControlsContent);
}

void PopupManager::ShowPopupConfigControlsContent() { ShowContent(popupInstance.Get(), true); }

// Removes the popup and nothing more. Letting the race run again is the work of the ResumeGame
// listeners that SetBtsPause and SetBtsConfig add.
void PopupManager::ClosePopupPause() {
  if (GameObject* shown = popupInstance.Get()) Destroy(*shown);
}

// ---------------------------------------------------------------- the garage's upgrade popup

void PopupManager::CreatePopupUpgrade(int bike, const std::string& upgrade) {
  // One at a time: a second one would strand the first, which could then never close.
  ClosePopupUpgrade();
  GameObject* made = CreateOnCanvas(popupUpgrade, {0, -120, 0});
  // A static reference, which lets ClosePopupUpgrade work without a manager and lets the cancel
  // button's handler capture nothing.
  popupUpgradeInstance = made;
  if (!made) return;
  // Looks parts up without logging; a part the template lacks is simply left out, and the others
  // are still filled in.
  const auto find = [made](const char* path) -> GameObject* {
    Transform* t = made->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  };
  // The upgrade's name completes both the picture name and the translation key, so a name such as
  // "brake" needs a picture and a text called "upgradebrake".
  if (GameObject* img = find("img"))
    if (Image* image = img->GetComponent<Image>()) image->picture = "upgrade" + upgrade;
  if (GameObject* txt = find("txtUpgrade"))
    if (Label* label = txt->GetComponent<Label>())
      label->text = Translate::GetTranslation("upgrade" + upgrade);
  // Kept in a variable because the buy button below needs the same object again, to hand it to
  // CheckBuyUpgrade.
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
      // Held as a Ref, since the click comes later and the label may have gone with its popup;
      // CheckBuyUpgrade then gets null. The bike and the upgrade name are copied into the handler
      // for the same reason.
      Ref<GameObject> priceLabel(price);
      button->onClick.AddListener([bike, upgrade, priceLabel] {
        BikesManager::CheckBuyUpgrade(bike, upgrade, priceLabel.Get());
      });
    }
}

void PopupManager::ClosePopupUpgrade() {
  if (GameObject* shown = popupUpgradeInstance.Get()) Destroy(*shown);
  // Cleared at once because destroying is deferred: until the popup is really gone, the reference
  // would still lead to it.
  popupUpgradeInstance.Reset();
}

// ---------------------------------------------------------------- menu popups

void PopupManager::CreateLargePopup(const TemplateRef& templ) {
  // Unlike CreateFromTemplate this leaves the popup's content visible, so menu popups need no
  // delayed call to reveal them. When nothing could be made popupInstance is empty, and the
  // lookups that follow find nothing.
  popupInstance = CreateOnCanvas(templ, {0, 0, 0});
}

// Has to follow CreateLargePopup, as it binds in the popup that popupInstance holds at that
// moment. The click closes whichever popup is held then.
void PopupManager::SetBtClose() {
  const Ref<PopupManager> self(this);
  if (Button* close = Under<Button>(popupInstance.Get(), "btClose"))
    close->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->ClosePopup();
    });
}

// The two pages of the scroll popup share one grid, so each sets the cell size it needs before it
// is filled. Without content or grid nothing happens.
void PopupManager::SetScrollPopupGrid(float width, float height) {
  GameObject* content = scrollPopupContent.Get();
  if (GridLayout* grid = content ? content->GetComponent<GridLayout>() : nullptr)
    grid->cellSize = {width, height};
}

void PopupManager::CreateScrollPopup(const std::string& subject) {
  CreateLargePopup(scrollPopup);
  GameObject* made = popupInstance.Get();
  if (!made) return;
  // The list's holder is stored for PopupStats and PopupAchievements, which clear and refill it.
  // It has to be set before either of them runs at the end of this method.
  Transform* content = made->transform().Find("Scroll View/Viewport/Content");
  scrollPopupContent = content ? &content->gameObject() : nullptr;
  txtTitle = Under<Label>(made, "txtTitle");
  SetBtClose();
  btAchiev = Under<Button>(made, "btAchiev");
  btStats = Under<Button>(made, "btStats");
  // The page buttons call back into this manager and refill the same popup, so changing page opens
  // no second one.
  const Ref<PopupManager> self(this);
  if (Button* achiev = btAchiev.Get())
    achiev->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->PopupAchievements();
    });
  if (Button* stats = btStats.Get())
    stats->onClick.AddListener([self] {
      if (PopupManager* popups = self.Get()) popups->PopupStats();
    });
  // Any other subject leaves the popup open with an empty list and both page buttons in view.
  if (subject == "stats") PopupStats();
  if (subject == "Achievements") PopupAchievements();
}

// Ten lines whose order has to match the labels of the "txtStats" translation in the left column.
// A line added, dropped or moved here needs the same change in the text of each language.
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
  // One large cell, because the whole table is a single element; the achievements use many small
  // cells instead.
  SetScrollPopupGrid(1200, 450);
  // Becomes null without content or template, and the two column lookups below then do nothing.
  txtTabularInstance =
      content && !txtTabular.empty()
          ? Instantiate(txtTabular, content->transform().position(), {}, &content->transform())
          : nullptr;
  // The page being shown hides its own button; the achievements page does the same with btAchiev.
  Hide(btStats.Get());
  GameObject* table = txtTabularInstance.Get();
  if (Transform* left = table ? table->transform().Find("txtLeft") : nullptr)
    Translate::Apply(left->gameObject(), "txtStats");
  // The figures are written directly, while the left column goes through Translate because its
  // labels depend on the language.
  if (Label* right = Under<Label>(table, "txtRight")) right->text = StatsText();
}

void PopupManager::PopupAchievements() {
  if (Label* title = txtTitle.Get()) title->text = Translate::GetTranslation("achievements");
  GameObject* content = scrollPopupContent.Get();
  // Empties the list first, since the same holder may still carry the statistics table.
  DestroyChildren(content);
  SetScrollPopupGrid(550, 150);
  Hide(btAchiev.Get());
  GameObject* holder = FindObject("AchievementManager");
  AchievementManager* manager = holder ? holder->GetComponent<AchievementManager>() : nullptr;
  // The entries come from the AchievementManager on the scene object of that name; without one the
  // page shows its title over an empty list.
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
  // The text is applied after dailyRewardSource has been set, so the source is there when "{$}" is
  // filled in. The source is a function, which reads the reward when asked and not when this popup
  // opens.
  GameObject* made = popupInstance.Get();
  if (Transform* text = made ? made->transform().Find("txt") : nullptr)
    Translate::Apply(text->gameObject(), "txtDailyReward");
}

// No btClose is bound here; the button bound is btContinue, which leaves for the "bikes" scene.
void PopupManager::CreatePopupNotice() {
  CreateLargePopup(popupNotice);
  if (Button* next = Under<Button>(popupInstance.Get(), "btContinue"))
    next->onClick.AddListener([] { SceneControl::GoToScene("bikes"); });
}

void PopupManager::CreatePopupHacked() {
  CreatePopupNotice();
  const Settings* settings = Settings::Live();
  // Language 0 is English. Any other value, or no live settings, gives the Portuguese text.
  const bool english = settings && settings->lang == 0;
  GameObject* made = popupInstance.Get();
  Transform* holder = made ? made->transform().Find("txt") : nullptr;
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
  // An unknown subject keeps the first entry. OpenLink makes the same choice from the same table,
  // so the label and the page opened agree.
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
  const bool english = settings && settings->lang == 0;
  const Link* chosen = &kLinks[0];  // anything else opens the video channel
  for (const Link& l : kLinks)
    if (link == l.subject) chosen = &l;
  // The configuration entry is looked up by name, with the table's address passed along as the
  // fallback.
  std::string address = english ? GameConfig::Get(chosen->english, chosen->fallbackEnglish)
                                : GameConfig::Get(chosen->portuguese, chosen->fallbackPortuguese);
  // Added after the lookup, so it goes onto a configured address as well; such an address must
  // therefore not carry a query of its own.
  if (link == "website") address += "?ref=app_vkd";
  OpenUrl(address);
}

void PopupManager::CreatePopupSecret(const std::string& subject) {
  // A second popup over the first would leave the first one open for good.
  ClosePopupSecret();
  // Has a reference of its own apart from popupInstance, so it can lie over another popup and be
  // closed without touching that one.
  popupSecretInstance = CreateOnCanvas(popupSecret, {0, 0, 0});
  GameObject* made = popupSecretInstance.Get();
  if (!made) return;
  // The scene's Secret does the work behind this popup: it opens the link and receives the
  // subject. Without one the popup still opens, but its link button gets no action.
  Secret* secret = FindComponent<Secret>();
  Button* youtube = Under<Button>(made, "btYoutube");
  if (youtube && secret) {
    const Ref<Secret> owner(secret);
    youtube->onClick.AddListener([owner] {
      if (Secret* s = owner.Get()) s->OpenYoutubeLink();
    });
  }
  // The subject "secret" shows the popup without the link button and hands nothing to Secret; any
  // other subject goes to SetSecret.
  if (subject == "secret") {
    if (youtube) youtube->gameObject().SetActive(false);
    return;
  }
  if (secret)
    secret->SetSecret(subject);
  else
    Debug::Log("PopupManager: no Secret in this scene for the code popup");
}

// May be called with nothing open, as CreatePopupSecret does before each new popup.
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

// Tests the root's own name before going down, which FindInTree does not. The first match in
// depth-first order wins, so a name used twice in one popup reaches the earlier object.
GameObject* FindUnder(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (Transform* child : root.transform().children())
    if (GameObject* found = FindUnder(child->gameObject(), name)) return found;
  return nullptr;
}

}  // namespace

void PopupManager::OnClick(const std::string& buttonName, std::function<void()> fn) {
  GameObject* opened = popupInstance.Get();
  // Found by bare name at any depth of the open popup, so the caller need not know whether the
  // button lies under "content".
  GameObject* object = opened ? FindUnder(*opened, buttonName) : nullptr;
  Button* button = object ? object->GetComponent<Button>() : nullptr;
  if (!button) {
    Debug::Log("PopupManager: no button \"" + buttonName + "\" in the popup");
    return;
  }
  // Added behind the listeners already there; SetBtsPause relies on this to put ResumeGame after a
  // button's own action.
  button->onClick.AddListener(std::move(fn));
}

void PopupManager::CreatePopupPause() {
  popupInstance = CreateOnCanvas(popupPause, {0, 0, 0});
  if (!popupInstance) return;
  SetBtRestart();
  SetBtLevels();
  SetBtGarage();
  // Comes last because three of the buttons it extends get their own actions from the calls above.
  SetBtsPause();
}

void PopupManager::SetBtsPause() {
  GameObject* opened = popupInstance.Get();
  if (!opened) return;
  Transform* content = opened->transform().Find("content");
  // Kept as an object reference for others to reach; its click is bound by name in the loop below.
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
      // Closes before opening, because CreatePopupConfig stores its popup in the same
      // popupInstance; in the other order the new popup would be the one destroyed. The race stays
      // paused meanwhile, until btOk or btCancel in the settings resumes it.
      popups->ClosePopup();
      popups->CreatePopupConfig();
    }
  });
}

void PopupManager::CreatePopupConfig() {
  popupInstance = CreateOnCanvas(popupConfig, {0, 0, 0});
  if (!popupInstance) return;
  // Needs popupInstance set, as the toggles, the slider and the buttons are looked up inside that
  // popup.
  SetBtsConfig();
  if (GameObject* bt = btPause.Get()) bt->SetActive(true);
}

void PopupManager::SetBtsConfig() {
  Debug::Log("SetBtsConfig()");
  GameObject* opened = popupInstance.Get();
  if (!opened) return;
  // Everything is looked up in the popup just made: other popups have an "btOk" too.
  auto toggle = [opened](const char* name) -> Toggle* {
    GameObject* object = FindUnder(*opened, name);
    return object ? object->GetComponent<Toggle>() : nullptr;
  };
  // Default settings stand in when none are live, so the toggles show defined values even then.
  const Settings fallback;
  const Settings* live = Settings::Live();
  const Settings& settings = live ? *live : fallback;
  // One setting, controls, drives both toggles: 0 stands for tilt and 1 for buttons.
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
  if (GameObject* content = FindUnder(*opened, "content"))
    ButtonsManager::ShowQualityChoices(*content);
  // The two steering toggles are one choice: switching one on switches the other off,
  // and the one that is on stays on when clicked again.
  if (tilt && buttons) {
    // The handlers outlive this call, so they hold Refs to the toggles and do nothing once either
    // is gone.
    const Ref<Toggle> tiltRef(tilt), buttonsRef(buttons);
    auto pair = [](Ref<Toggle> mine, Ref<Toggle> other) {
      return [mine, other](bool on) {
        Toggle* m = mine.Get();
        Toggle* o = other.Get();
        if (!m || !o) return;
        // With tilt on, switching buttons on silently switches tilt off. Clicking buttons again
        // reports off while tilt is off too, so buttons is put back on. Setting the values without
        // notice keeps one click from also running the partner's handler.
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
    // Both buttons merely close the popup here; in the race a second listener then resumes the
    // ride.
    OnClick(name, [self] {
      if (PopupManager* popups = self.Get()) popups->ClosePopup();
    });
    // Tested while the popup is built, not at the click, so outside the race the buttons get no
    // resume action.
    if (DataManager::scene == "race")
      OnClick(name, [] {
        if (ButtonsManager* b = SceneButtons()) b->ResumeGame();
      });
  }
  // The garage has no race buttons to arrange.
  if (DataManager::scene == "bikes") {
    for (const char* name : {"ToggleBts", "btConfigBts"})
      if (GameObject* object = FindUnder(*opened, name))
        object->transform().SetPosition({0, 9999, 0});
  }
}

void PopupManager::CreatePopupConfigBts() {
  // Must come before the new popup is stored, since ClosePopup destroys whatever popupInstance
  // holds.
  ClosePopup();
  popupInstance = CreateOnCanvas(popupConfigBts, {0, kConfigBtsHeight, 0});
  Game::settingBts = true;
  // Hidden while the keys drove, the buttons are what the player now arranges.
  if (TouchButtons* touch = FindComponent<TouchButtons>())
    if (touch->hidden) touch->Show(true);
}

// ==== end of pause, settings and button-layout popups ====

}  // namespace motovia
