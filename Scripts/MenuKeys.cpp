#include "Scripts/MenuKeys.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "Scripts/ControlsPage.h"
#include "Scripts/LevelManager.h"
#include "Scripts/PageSwiper.h"
#include "Scripts/PopupManager.h"
#include "Scripts/SceneControl.h"
#include "Scripts/Settings.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

namespace {

UiSystem& Ui() { return Engine::Current().service<UiSystem>(); }

bool AnyDown(std::initializer_list<Key> keys) {
  return std::any_of(keys.begin(), keys.end(), [](Key k) { return Input::GetKeyDown(k); });
}

bool Contains(const std::vector<Selectable*>& order, const Selectable* s) {
  return s && std::find(order.begin(), order.end(), s) != order.end();
}

Selectable* Named(const std::vector<Selectable*>& order, const std::string& name) {
  for (Selectable* s : order)
    if (s->gameObject().name() == name) return s;
  return nullptr;
}

// The buttons that close each kind of popup, in the order they are looked for.
constexpr const char* kCloseButtons[] = {"btClose", "btCancel", "btContinue"};
// A popup's main button, which Return presses before the focus has been moved.
constexpr const char* kPopupMain[] = {"btResume", "btNext", "btRestart", "btContinue", "btButtons",
                                      "btOk",     "btLink", "btUpgrade", "btClose"};

}  // namespace

void MenuKeys::Describe(TypeBuilder<MenuKeys>&) {}

GameObject* MenuKeys::PopupOnTop() {
  GameObject* canvas = SceneControl::SceneCanvas();
  if (!canvas) return nullptr;
  // Later children are drawn over earlier ones, so the last popup is the one on top.
  const std::vector<Transform*>& children = canvas->transform().children();
  for (size_t i = children.size(); i-- > 0;) {
    GameObject& object = children[i]->gameObject();
    if (!object.activeSelf() || object.destroying()) continue;
    const std::string& name = object.name();
    if (name.starts_with("popup") || name == "scrollPopup") return &object;
  }
  return nullptr;
}

int MenuKeys::PageOf(const GameObject& element, PageSwiper** swiper) {
  const Transform* below = &element.transform();
  for (const Transform* t = below->parent(); t; below = t, t = t->parent()) {
    PageSwiper* strip = t->gameObject().GetComponent<PageSwiper>();
    if (!strip) continue;
    if (swiper) *swiper = strip;
    const std::string& name = below->gameObject().name();
    if (name.starts_with("page")) {
      const int number = std::atoi(name.c_str() + 4);
      if (number > 0) return number;
    }
    const std::vector<Transform*>& pages = t->children();
    return static_cast<int>(std::find(pages.begin(), pages.end(), below) - pages.begin()) + 1;
  }
  return 0;
}

std::vector<Selectable*> MenuKeys::FocusOrder(GameObject* popup) const {
  GameObject* root = popup ? popup : SceneControl::SceneCanvas();
  if (!root) return {};
  UiSystem& ui = Ui();
  // The screen's own buttons one by one, and each strip of pages as one block that reads
  // page by page, placed where its tiles lie on the screen.
  struct Block {
    ScreenRect rect;
    std::vector<Selectable*> members;
    bool hasRect = false;
  };
  std::vector<Block> blocks;
  std::map<const PageSwiper*, std::map<int, std::vector<Selectable*>>> strips;
  for (Selectable* s : ui.FocusablesUnder(*root)) {
    PageSwiper* swiper = nullptr;
    const int page = PageOf(s->gameObject(), &swiper);
    if (page > 0) {
      strips[swiper][page].push_back(s);
      continue;
    }
    const ScreenRect rect = *ui.ScreenRectOf(s->gameObject());
    // Beside the screen and on no page: not shown.
    if (rect.max.x <= 0 ||
        rect.min.x >= static_cast<float>(Engine::Current().options().screenWidth))
      continue;
    blocks.push_back({rect, {s}, true});
  }
  const auto inReadingOrder = [&](std::vector<Selectable*>& items) {
    std::vector<ScreenRect> rects;
    for (Selectable* s : items) rects.push_back(*ui.ScreenRectOf(s->gameObject()));
    std::vector<Selectable*> sorted;
    for (size_t i : ReadingOrder(rects)) sorted.push_back(items[i]);
    items = std::move(sorted);
  };
  for (auto& [swiper, pages] : strips) {
    Block block;
    // Where the strip's shown page has its tiles (any page's, when that one has none).
    const auto shown = pages.contains(PageSwiper::currentPage) ? pages.find(PageSwiper::currentPage)
                                                               : pages.begin();
    for (Selectable* s : shown->second) {
      const ScreenRect r = *ui.ScreenRectOf(s->gameObject());
      block.rect = block.hasRect
                       ? RectArea{glm::min(block.rect.min, r.min), glm::max(block.rect.max, r.max)}
                       : r;
      block.hasRect = true;
    }
    for (auto& [number, tiles] : pages) {
      inReadingOrder(tiles);
      block.members.insert(block.members.end(), tiles.begin(), tiles.end());
    }
    blocks.push_back(std::move(block));
  }
  std::vector<ScreenRect> rects;
  for (const Block& b : blocks) rects.push_back(b.rect);
  std::vector<Selectable*> order;
  for (size_t i : ReadingOrder(rects))
    order.insert(order.end(), blocks[i].members.begin(), blocks[i].members.end());
  return order;
}

Selectable* MenuKeys::DefaultFocus(const std::vector<Selectable*>& order, GameObject* popup) const {
  if (order.empty()) return nullptr;
  if (popup) {
    for (const char* name : kPopupMain)
      if (Selectable* s = Named(order, name)) return s;
    return order.front();
  }
  const std::string& scene = ActiveSceneName();
  const auto onShownPage = [&](const std::string& name) -> Selectable* {
    for (Selectable* s : order)
      if (s->gameObject().name() == name &&
          PageOf(s->gameObject(), nullptr) == PageSwiper::currentPage)
        return s;
    return nullptr;
  };
  Selectable* main = nullptr;
  if (scene == "intro") {
    const Settings* settings = Settings::Live();
    main = Named(order, settings && settings->lang == 0 ? "btLangEn" : "btLangPt");
  } else if (scene == "bikes") {
    main = onShownPage("btGo");
    if (!main) main = onShownPage("btBuy");
  } else if (scene == "levels") {
    // The current level where the strip shows it, else the shown page's first level.
    main = onShownPage("btLevel" + std::to_string(LevelManager::level));
    for (Selectable* s : order)
      if (!main && PageOf(s->gameObject(), nullptr) == PageSwiper::currentPage) main = s;
  }
  return main ? main : order.front();
}

void MenuKeys::TurnPageTo(const Selectable& element) {
  PageSwiper* swiper = nullptr;
  const int page = PageOf(element.gameObject(), &swiper);
  if (!swiper || page < 1 || page > swiper->totalPages) return;
  while (PageSwiper::currentPage < page && PageSwiper::currentPage < swiper->totalPages)
    swiper->GoToNextPage();
  while (PageSwiper::currentPage > page && PageSwiper::currentPage > 1) swiper->GoToPrevPage();
}

void MenuKeys::FollowPage(GameObject* popup) {
  UiSystem& ui = Ui();
  Selectable* focus = ui.keyFocus();
  if (!focus || !ui.keyFocusShown()) return;
  PageSwiper* swiper = nullptr;
  const int page = PageOf(focus->gameObject(), &swiper);
  if (page == 0 || page == PageSwiper::currentPage) return;
  // The same place among the tiles of the page now shown.
  std::vector<Selectable*> before, now;
  for (Selectable* s : FocusOrder(popup)) {
    PageSwiper* strip = nullptr;
    const int p = PageOf(s->gameObject(), &strip);
    if (strip != swiper) continue;
    if (p == page) before.push_back(s);
    if (p == PageSwiper::currentPage) now.push_back(s);
  }
  if (now.empty()) return;
  const size_t place =
      static_cast<size_t>(std::find(before.begin(), before.end(), focus) - before.begin());
  ui.SetKeyFocus(now[std::min(place, now.size() - 1)]);
}

void MenuKeys::KeepFocusInReach(GameObject* popup) {
  UiSystem& ui = Ui();
  if (!ui.keyFocusShown()) return;
  Selectable* focus = ui.keyFocus();
  GameObject* root = popup ? popup : SceneControl::SceneCanvas();
  const bool reachable = focus && root && focus->isActiveAndEnabled() && focus->interactable &&
                         focus->transform().IsChildOf(root->transform());
  if (reachable) return;
  // A popup opened or closed under the keys: the ring goes to its main button, once it
  // has one.
  const std::vector<Selectable*> order = FocusOrder(popup);
  // (The main button of a strip is on its shown page, so the strip stays.)
  if (Selectable* main = DefaultFocus(order, popup)) ui.SetKeyFocus(main);
}

void MenuKeys::Update() {
  // The controls page waiting for a key takes every key, the menus' own too.
  if (ControlsPage::Listening()) return;
  UiSystem& ui = Ui();
  GameObject* popup = PopupOnTop();
  const std::string& scene = ActiveSceneName();
  const bool race = scene == "race";
  // Riding keys belong to the bike; only a popup over the race takes keys from it.
  if (race && !popup) {
    ui.ShowKeyFocus(false);
    return;
  }
  FollowPage(popup);
  KeepFocusInReach(popup);
  if (!race && AnyDown({Key::Escape, Key::PadB, Key::PadBack})) {
    Back(popup);
    return;
  }
  // A field being typed in keeps the rest of the keys: Return ends its edit.
  if (ui.focusedField()) return;
  const bool paged = !popup && (scene == "bikes" || scene == "levels");
  int step = 0;
  if (AnyDown({Key::Tab, Key::Down, Key::PadDown})) step = 1;
  if (AnyDown({Key::Up, Key::PadUp})) step = -1;
  if (paged) {
    // The arrows turn the pages themselves; the d-pad does the same.
    PageSwiper* swiper = FindComponent<PageSwiper>();
    if (swiper && Input::GetKeyDown(Key::PadRight)) swiper->GoToNextPage();
    if (swiper && Input::GetKeyDown(Key::PadLeft)) swiper->GoToPrevPage();
    if (AnyDown({Key::Left, Key::Right, Key::PadLeft, Key::PadRight})) ui.ShowKeyFocus(true);
    FollowPage(popup);
  } else {
    if (AnyDown({Key::Right, Key::PadRight})) step = 1;
    if (AnyDown({Key::Left, Key::PadLeft})) step = -1;
  }
  if (step != 0) MoveFocus(step, popup);
  if (AnyDown({Key::Return, Key::PadA})) PressFocus(popup);
}

void MenuKeys::MoveFocus(int step, GameObject* popup) {
  UiSystem& ui = Ui();
  const std::vector<Selectable*> order = FocusOrder(popup);
  if (order.empty()) return;
  Selectable* focus = ui.keyFocus();
  Selectable* next = nullptr;
  if (!Contains(order, focus)) {
    next = DefaultFocus(order, popup);
  } else if (!ui.keyFocusShown()) {
    next = focus;  // the first key shows where the focus is
  } else {
    const auto n = static_cast<long>(order.size());
    const long at = std::find(order.begin(), order.end(), focus) - order.begin();
    next = order[static_cast<size_t>(((at + step) % n + n) % n)];
  }
  ui.SetKeyFocus(next);
  ui.ShowKeyFocus(true);
  TurnPageTo(*next);
}

void MenuKeys::PressFocus(GameObject* popup) {
  UiSystem& ui = Ui();
  const std::vector<Selectable*> order = FocusOrder(popup);
  Selectable* focus = ui.keyFocus();
  // Before the keys have moved the focus, Return takes the screen's main button.
  if (!Contains(order, focus) || !ui.keyFocusShown()) focus = DefaultFocus(order, popup);
  if (!focus) return;
  ui.SetKeyFocus(focus);
  ui.ShowKeyFocus(true);
  TurnPageTo(*focus);
  ui.Submit(*focus);
}

void MenuKeys::Back(GameObject* popup) {
  UiSystem& ui = Ui();
  if (popup) {
    for (const char* name : kCloseButtons)
      for (Selectable* s : ui.FocusablesUnder(*popup))
        if (s->gameObject().name() == name) {
          ui.Submit(*s);
          return;
        }
    Debug::Log("MenuKeys: the popup \"" + popup->name() + "\" has no button that closes it");
    return;
  }
  const std::string& scene = ActiveSceneName();
  if (scene == "intro") {
    CreatePopupQuit();
    return;
  }
  // The screen's back button knows where back is.
  if (GameObject* back = FindObject("btBack"))
    if (Button* button = back->GetComponent<Button>(); button && button->interactable)
      ui.Submit(*button);
}

void MenuKeys::CreatePopupQuit() {
  GameObject* holder = FindObject("PopupManager");
  PopupManager* popups = holder ? holder->GetComponent<PopupManager>() : nullptr;
  if (!popups) {
    Debug::Log("MenuKeys: no PopupManager to ask before quitting");
    return;
  }
  GameObject* popup = popups->CreateOnCanvas(TemplateRef{"popupLink"}, {0, 0, 0});
  if (!popup) return;
  popup->SetName("popupQuit");
  if (Transform* text = popup->transform().Find("txt"))
    if (Label* label = text->gameObject().GetComponent<Label>())
      label->text = Translate::GetNoticeText("quitAsk");
  if (Transform* text = popup->transform().Find("btLink/txt")) {
    // The template's own key would put its "OPEN" back.
    if (Translate* key = text->gameObject().GetComponent<Translate>()) key->enabled = false;
    if (Label* label = text->gameObject().GetComponent<Label>())
      label->text = Translate::GetNoticeText("quitYes");
  }
  const Ref<GameObject> self(popup);
  PopupManager::BindButton(popup, "btLink", [] { Engine::Current().Quit(); });
  // Asked by a key, answered by keys: the ring shows the answer Return gives.
  if (Transform* yes = popup->transform().Find("btLink"))
    if (Button* button = yes->gameObject().GetComponent<Button>()) {
      Ui().SetKeyFocus(button);
      Ui().ShowKeyFocus(true);
    }
  PopupManager::BindButton(popup, "btClose", [self] {
    if (GameObject* p = self.Get()) Destroy(*p);
  });
}

}  // namespace motovia
