// The strip of pages that the level screen and the garage are built on: pages one holder
// wide laid side by side, each a centred grid of entries made from one template and
// numbered on from page to page, a PageSwiper on the holder to turn them, and the next and
// previous buttons dimmed at the ends of the strip. Each screen keeps its own fields (its
// scene data, and what the runner reports of it) and passes them in.
#pragma once

#include <functional>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace motovia {

class Button;
class GameObject;
class PageSwiper;

class PagedGrid {
 public:
  // The holder's size (one page) into panelDimensions and the entry template's into
  // iconDimensions; a holder without a rectangle leaves panelDimensions as it was.
  static void Measure(const GameObject& holder, const TemplateRef& entry, Vector2& panelDimensions,
                      Vector2& iconDimensions);
  // Adds a PageSwiper of `pages` pages to the holder and lays the pages out, one pageWidth
  // apart; fill gives page `number` (from 1) its grid and entries, page by page. Nothing
  // without a holder or without pages.
  static void LoadPanels(GameObject* holder, int pages, float pageWidth,
                         const std::function<void(GameObject& page, int number)>& fill);
  // `count` entries from the template under the page, numbered on from `first` while the
  // numbers stay within `last`; each one made counts in `made` and is named and set up by
  // `set`. Stops at the first that cannot be made.
  static void LoadIcons(const TemplateRef& entry, GameObject& page, int first, int count, int last,
                        int& made, const std::function<void(GameObject& icon, int number)>& set);

  // Page `number` (from 1) of a strip: an element the holder's size, laid one page width
  // further right than the page before it.
  static GameObject& AddPage(GameObject& holder, int number, float pageWidth);
  // Gives a page a grid of cells of `cellSize`, `columns` wide, centred in the page at
  // whatever width it takes.
  static void SetGrid(GameObject& page, Vector2 cellSize, Vector2 spacing, int columns);
  // The size a template's root rectangle gives, read from a copy that never wakes.
  static Vector2 TemplateSize(const TemplateRef& element);

  // Whether the strip shows its last page (a screen without a swiper has one page) or its
  // first one.
  static bool IsLastPage(const PageSwiper* swiper);
  static bool IsFirstPage();
  // A next or previous button at half opacity at the end of the strip it cannot pass,
  // fully opaque otherwise; its colour stays.
  static void DimAtEnd(const Ref<Button>& button, bool atEnd);
};

}  // namespace motovia
