// Popups of the race scene, the result side: the race's result popup with its three
// columns and buttons, the continue offer with its countdown and the floating texts of
// items and close passes; also the type's description and the helpers every popup is made
// with. The menu popups are in PopupManagerMenus.cpp. Every popup is made from a template
// under "Canvas" and found again by its children's names. The result and continue popups
// only present what the race decided and computed; their buttons lead back into the
// race's own operations.
#include "Scripts/PopupManager.h"

#include "Scripts/AdmobManager.h"
#include "Scripts/AudioManager.h"
#include "Scripts/Game.h"
#include "Scripts/LevelManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Translate.h"
#include "Scripts/TxtAnimate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"

namespace motovia {

namespace {
// CancelCountdown puts this value back, so each offer starts from it. ContinueCountdown subtracts
// before it writes, so the first number a player sees is 5, and the seventh call takes the count
// to -1 and ends the offer.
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
  // Depth first: a child is tested before its own descendants, and a whole branch is searched
  // before the next sibling. The root itself is not tested, so a caller that may already hold the
  // object has to compare the root's name first.
  for (Transform* child : root.children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (GameObject* found = FindInTree(*child, name)) return found;
  }
  return nullptr;
}

// Looked up afresh on every call instead of being kept, so a click handler bound earlier finds
// whatever the scene holds at that moment. Null when either the object or its component is
// missing; callers must check.
SceneControl* SceneController() {
  GameObject* holder = FindObject("SceneControl");
  return holder ? holder->GetComponent<SceneControl>() : nullptr;
}

Game* RaceGame() {
  GameObject* holder = FindObject("Game");
  return holder ? holder->GetComponent<Game>() : nullptr;
}
}  // namespace

// Pairs each member with a text name. The names are plain strings, apart from the C++ identifiers,
// so renaming a member leaves its registered name as it was. The two shared popup references go in
// by address, since they belong to no single instance.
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
      .Field("popupControls", &PopupManager::popupControls)
      .Field("btResume", &PopupManager::btResume)
      .Method("CreatePopupPause", &PopupManager::CreatePopupPause)
      .Method("CreatePopupConfig", &PopupManager::CreatePopupConfig)
      .Method("CreatePopupConfigBts", &PopupManager::CreatePopupConfigBts)
      .Method("CreatePopupControls", &PopupManager::CreatePopupControls);
}

// ---------------------------------------------------------------- helpers

void PopupManager::SetLocalPosition(GameObject& element, Vector3 localPosition) {
  element.transform().SetLocalPosition(localPosition);
  // The rectangle takes x and y only, while z stays with the transform: kTitlePosition becomes the
  // anchored position {0, 195}.
  if (Rect* rect = element.GetComponent<Rect>())
    rect->anchoredPosition = {localPosition.x, localPosition.y};
}

// The canvas is checked before the template, so when both are missing only the canvas is logged.
// The result can also be null because Instantiate made nothing, and that case is not logged here.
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
  // Parented to the canvas as it is made, and only then placed: SetLocalPosition has to come
  // second because it replaces the manager's world position given here.
  GameObject* made = Instantiate(templ, transform().position(), {}, &canvas->transform());
  if (made) SetLocalPosition(*made, localPosition);
  return made;
}

// A failed creation passes straight through, since ShowContent accepts null. Callers that use this
// must show the content themselves later, as ShowPopupContent and ShowPopupSmallContent do after
// the delay.
GameObject* PopupManager::CreateFromTemplate(const TemplateRef& templ) {
  GameObject* made = CreateOnCanvas(templ, {0, 0, 0});
  ShowContent(made, false);
  return made;
}

// A null popup returns quietly and only a missing child is logged, so a popup that could not be
// made does not add one line for every child looked up in it.
GameObject* PopupManager::FindChild(GameObject* popup, const std::string& path) {
  if (!popup) return nullptr;
  Transform* child = popup->transform().Find(path);
  if (!child) {
    Debug::Log("PopupManager: " + popup->name() + " has no \"" + path + "\"");
    return nullptr;
  }
  return &child->gameObject();
}

// A popup without a direct child "content" is left as it is, with no log line. Translation runs
// only when showing, and after activation; the ids that SetResultTexts and CreatePopupSmall change
// while the content is hidden are therefore in place before it.
void PopupManager::ShowContent(GameObject* popup, bool shown) {
  if (!popup) return;
  Transform* content = popup->transform().Find("content");
  if (!content) return;
  content->gameObject().SetActive(shown);
  if (shown) Translate::TranslateUnder(content->gameObject());
}

// Adds to the button's listeners and replaces none, so binding the same button twice runs both
// actions on one click. The pause popup relies on this: SetBtsPause adds the resume to buttons
// that are already bound here.
Button* PopupManager::BindButton(GameObject* popup, const std::string& path,
                                 std::function<void()> action) {
  Button* button = FindChildComponent<Button>(popup, path);
  if (button) button->onClick.AddListener(std::move(action));
  return button;
}

// ---------------------------------------------------------------- result popup

void PopupManager::CreatePopup(const std::string& subject) {
  // Creation may fail and the steps still run: the three labels become empty, CreateTxtFinish
  // returns at once without a parent, and the delayed ShowPopupContent finds nothing to show. An
  // unknown subject leaves the popup with its content hidden, because only the two known branches
  // schedule the showing.
  GameObject* made = CreateFromTemplate(popup);
  popupInstance = made;
  // Found while the content is still hidden, and needed before the branch below, because
  // SetResultTexts writes through these references. They are kept so that UpdateResultTexts can
  // write the columns again later.
  txtLeft = FindChildComponent<Label>(made, "content/txtLeft");
  txtCenter = FindChildComponent<Label>(made, "content/txtCenter");
  txtRight = FindChildComponent<Label>(made, "content/txtRight");
  // A new result may be rewarded once.
  Game::rewardPaid = false;
  if (subject == "LevelFinished")
    PopupLevelFinished();
  else if (subject == "Lose")
    PopupLose();
  else
    Debug::Log("PopupManager: unknown result popup \"" + subject + "\"");
}

// The title is visible at once, the columns are filled while still hidden, and the content follows
// half a second later. The result must be set before that delayed call, which reads it to choose
// the next button and the music.
void PopupManager::PopupLevelFinished() {
  DestroyLevelFinishedButtons();
  CreateTxtFinish("levelFinished", popupInstance.Get());
  result = "win";
  CallLater(kContentDelay, &PopupManager::ShowPopupContent);
  SetResultTexts();
  AudioManager::Play("whoosh", 1);
}

// The same steps as for a win. The value "lose" is what makes SetBtNext remove the next button and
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
      // The root is compared here because FindInTree looks only below it. At most one object per
      // name is taken under each root.
      GameObject* button = root->name() == name ? root : FindInTree(root->transform(), name);
      // Destruction is deferred, so a button already on its way out can still be found; the check
      // keeps it from being destroyed a second time.
      if (button && !button->destroying()) Destroy(*button);
    }
}

// The title hangs on the popup itself and not on its "content", so it shows during the delay in
// which the content is hidden. Here id is a translation key, such as "fell" or "timesUp". Null
// when there is no parent or the title cannot be made.
GameObject* PopupManager::CreateTxtFinish(const std::string& id, GameObject* parent) {
  if (!parent) return nullptr;
  GameObject* title = Instantiate(txtAnimated, transform().position(), {}, &parent->transform());
  if (!title) return nullptr;
  SetLocalPosition(*title, kTitlePosition);
  if (TxtAnimate* anim = title->GetComponent<TxtAnimate>()) anim->fadeIn = true;
  Translate::Apply(*title, id);
  return title;
}

void PopupManager::ShowPopupContent() {
  // Runs half a second after the popup was made, and the popup may have been closed meanwhile;
  // then no button is bound and no music starts.
  GameObject* shown = popupInstance.Get();
  if (!shown) return;
  ShowContent(shown, true);
  SetBtRestart();
  SetBtLevels();
  SetBtNext();
  SetBtRewarded();
  if (result == "win") AudioManager::Play("trilha2", 1);
}

// Builds the centre and right columns together, one row per call of the helper, so that row n of
// both describes the same item. The figures are read from Game as they stand and none is computed
// here. Both texts are replaced as a whole, so the method can be run again.
void PopupManager::SetResultTexts() {
  std::string centre, right;
  const auto line = [&](const std::string& middle, float bonus) {
    centre += middle + "\n";
    right += Money(bonus) + "\n";
  };
  line(FloatToText(Game::distance) + " m", Game::distanceBonus);
  line(Points(static_cast<float>(Game::levelPoints)), Game::finishBonus);
  line(Points(static_cast<float>(Game::closeOvertakesPoints)), Game::closeOvertakesBonus);
  line(Points(Game::wheelingPoints), Game::wheelingBonus);
  line(std::to_string(RoundToEven(Game::topSpeed)) + " km/h", Game::topSpeedBonus);
  // The item row exists only when items brought money: seven rows with it, six without. The left
  // column's id must follow the same condition, or its labels would no longer stand beside their
  // values.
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

// Reads Game's values again, so they must be changed before this is called. The rewarded button is
// then hidden, which ends the offer for this popup.
void PopupManager::UpdateResultTexts() {
  AudioManager::Play("money", 1);
  SetResultTexts();
  if (GameObject* rewarded = FindChild(popupInstance.Get(), "content/btRewarded"))
    rewarded->SetActive(false);
}

// Serves the result popup and the pause popup alike, since both stand in popupInstance and keep
// the button under the same path. The scene's control is looked up at the click, and without one
// only the music stops.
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

void PopupManager::SetBtGarage() {
  btGarage = BindButton(popupInstance.Get(), "content/btGarage", [] {
    SceneControl::GoToScene("bikes");
    AudioManager::Stop("trilha2");
  });
}

// The next button stays only after a win with a level still to come. With allLevels at 12, a win
// on level 11 leads to 12, while on level 12 the test 12 >= 12 removes the button.
void PopupManager::SetBtNext() {
  GameObject* next = FindChild(popupInstance.Get(), "content/btNext");
  if (!next) return;
  // No next level after a lost race, nor after the last level.
  if (result == "lose" || LevelManager::level >= LevelManager::allLevels) {
    Destroy(*next);
    CentreResultButtons();
    return;
  }
  // The level is read when the button is clicked, not when it is bound.
  btNext = BindButton(popupInstance.Get(), "content/btNext", [] {
    LevelManager::GoToLevel(LevelManager::level + 1);
    AudioManager::Stop("trilha2");
  });
}

void PopupManager::CentreResultButtons() {
  // The row is laid out for three buttons; the two that stay close up around its middle,
  // keeping their spacing, so the popup does not look lopsided.
  Rect* left = FindChildComponent<Rect>(popupInstance.Get(), "content/btLevels");
  Rect* right = FindChildComponent<Rect>(popupInstance.Get(), "content/btRestart");
  // Both rectangles are needed: moving just one would change the spacing.
  if (!left || !right) return;
  // Moves both by the midpoint of the pair, so they end up symmetric about x = 0. At -200 and 0
  // the midpoint is -100, giving -100 and 100, still 200 apart. A second run would find a midpoint
  // of 0 and change nothing.
  const float middle = (left->anchoredPosition.x + right->anchoredPosition.x) / 2;
  left->anchoredPosition.x -= middle;
  right->anchoredPosition.x -= middle;
}

void PopupManager::SetBtRewarded() {
  // The click comes later, when this manager may be gone; the reference then yields null, where a
  // captured this would dangle.
  Ref<PopupManager> self = this;
  BindButton(popupInstance.Get(), "content/btRewarded", [self] {
    if (AdmobManager* ads = AdmobManager::instance.Get()) ads->ShowRewardedAd();
    if (PopupManager* popups = self.Get()) popups->UpdateBtRewarded();
  });
}

// Changes only the button's text, by the state of rewardedLoaded right after the ad was asked for.
void PopupManager::UpdateBtRewarded() {
  Label* label = FindChildComponent<Label>(popupInstance.Get(), "content/btRewarded/txtRewarded");
  if (!label) return;
  label->text =
      Translate::GetTranslation(AdmobManager::rewardedLoaded ? "loadingVideo" : "internetNotFound");
}

// The reference itself is not cleared here; the next large popup overwrites it. Code that opens
// one popup in place of another has to call this before it assigns the new one.
void PopupManager::ClosePopup() {
  if (GameObject* shown = popupInstance.Get()) Destroy(*shown);
}

// ---------------------------------------------------------------- continue offer

void PopupManager::CreatePopupSmall(const std::string& subject) {
  // The offer has its own slot, shared by all managers, so it can stand beside a large popup. The
  // price id below is changed while the content is hidden, before ShowPopupSmallContent translates
  // it.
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

// Differs from PopupSmallTimesUp only in the title's key. The countdown does not start here but
// with the content, so the half-second delay costs the player no time.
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
  // An offer closed during the delay must not start its countdown, which would otherwise run to
  // the end and lose the ride.
  if (!shown) return;
  ShowContent(shown, true);
  AddBtContinueAction();
  CallEvery(0.0f, 1.0f, &PopupManager::ContinueCountdown);
}

// Neither action closes the popup here; both hand over to the race, which is looked up at the
// click.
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
  // From 0 this goes to -1, the value that ends the offer, and no further call takes it lower.
  if (countdown >= 0) countdown -= 1;
  if (Label* label = FindChildComponent<Label>(popupSmallInstance.Get(), "content/txtCountdown"))
    label->text = std::to_string(RoundToEven(countdown));
  if (countdown < 0) {
    // The offer ran out: the ride is lost.
    Game::raceFinish = true;
    // The result popup uses popupInstance, so it can be made while the offer still stands.
    // ClosePopupSmall must follow: it cancels this repeating call, and without that the next
    // second would find the count still below 0 and make another result popup.
    CreatePopup("Lose");
    ClosePopupSmall();
  }
}

void PopupManager::ClosePopupSmall() {
  if (GameObject* shown = popupSmallInstance.Get()) Destroy(*shown);
  // Cleared at once although the destruction is deferred, so a ShowPopupSmallContent still waiting
  // finds nothing. The countdown is also reset when no offer is open, so a call at any time leaves
  // the same state.
  popupSmallInstance.Reset();
  CancelCountdown();
}

// Stopping the calls and refilling the count belong together: with only the first, the next offer
// would begin where this one ended.
void PopupManager::CancelCountdown() {
  CancelCalls(&PopupManager::ContinueCountdown);
  countdown = kContinueSeconds;
}

// ---------------------------------------------------------------- floating race texts

void PopupManager::CreateTxtItem(const std::string& item, float value) {
  Debug::Log("popup txt " + item + " " + FloatToText(value));
  GameObject* txt = CreateOnCanvas(txtAnimated, {0, 150, 0});
  if (!txt) return;
  // The animation and the label are set independently, so a template lacking one still gets the
  // other. No field keeps the text once it is made.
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

// Here x places the text across the screen at a fixed height of 100. At 39 points the green part
// is 1 and the text is yellow; from 40 on it is 120/255, about 0.47, which gives orange.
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
  // The points stand in a child label of their own, which leaves the main label to its translated
  // text; both get the same colour.
  if (Transform* child = txt->transform().Find("points"))
    if (Label* label = child->gameObject().GetComponent<Label>()) {
      label->text = "+" + std::to_string(points) + " pts";
      label->color = color;
    }
}

}  // namespace motovia
