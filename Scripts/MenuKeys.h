// Keys and a gamepad on every menu, on the scene controller's object. Escape (the pad's B
// or Back) closes the popup on top, else goes back a screen (levels to the garage to the
// intro) and on the intro asks before leaving the game. Return (A) presses the focused
// button; Tab, the arrows and the d-pad move the focus between the buttons of the screen
// or of the popup on top, in reading order, and the garage's and level screen's pages
// turn to the tile the focus lands on. In the garage and on the level screen Left and
// Right keep turning the pages, and in the race the keys ride: only a popup over the race
// takes them, and the race's own pause keys stay with the race.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace motovia {

template <class T>
class TypeBuilder;
class GameObject;
class PageSwiper;
class Selectable;

class MenuKeys : public Behaviour {
 public:
  static void Describe(TypeBuilder<MenuKeys>& b);

  void Update() override;

  // The popup drawn over the rest of the scene's canvas, or null.
  static GameObject* PopupOnTop();
  // The buttons the keys move between now, in order: those of the popup on top, else the
  // screen's, with a strip of pages read page by page where the strip lies.
  std::vector<Selectable*> FocusOrder(GameObject* popup) const;
  // What Return presses before the focus has been moved: the screen's main button, on
  // the page a strip shows.
  Selectable* DefaultFocus(const std::vector<Selectable*>& order, GameObject* popup) const;

  void Back(GameObject* popup);
  void MoveFocus(int step, GameObject* popup);
  void PressFocus(GameObject* popup);
  // The intro's question before leaving the game.
  void CreatePopupQuit();

 private:
  // The page of a strip that an element lies on (from 1), and the strip; 0 when none.
  static int PageOf(const GameObject& element, PageSwiper** swiper);
  // Turns the strip to the focused element's page.
  static void TurnPageTo(const Selectable& element);
  // After the strip turned by other means, the focus moves to the same place on the page
  // now shown.
  void FollowPage(GameObject* popup);
  // While the ring shows, keeps the focus on a button the keys can reach.
  void KeepFocusInReach(GameObject* popup);
};

}  // namespace motovia
