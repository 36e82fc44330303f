/*
 * Builds the pages of a strip and fills them with numbered entries. LoadPanels puts a PageSwiper
 * on the holder, lays the pages side by side and hands each to the caller's fill, which can use
 * SetGrid and LoadIcons on it. The remaining functions measure templates and tell from
 * PageSwiper::currentPage whether a turn button should look dimmed.
 */
#include "Scripts/PagedGrid.h"

#include <algorithm>
#include <string>

#include "Scripts/PageSwiper.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"

namespace motovia {

// Without a Rect on the holder panelDimensions keeps the caller's value, while iconDimensions is
// overwritten in either case.
void PagedGrid::Measure(const GameObject& holder, const TemplateRef& entry,
                        Vector2& panelDimensions, Vector2& iconDimensions) {
  if (const Rect* rect = holder.GetComponent<Rect>()) panelDimensions = rect->size();
  iconDimensions = TemplateSize(entry);
}

void PagedGrid::LoadPanels(GameObject* holder, int pages, float pageWidth,
                           const std::function<void(GameObject& page, int number)>& fill) {
  if (!holder || pages < 1) return;
  PageSwiper* swiper = holder->AddComponent<PageSwiper>();
  swiper->totalPages = pages;
  for (int p = 1; p <= pages; ++p) fill(AddPage(*holder, p, pageWidth), p);
}

// With first 9, count 8 and last 12 it makes 9 to 12 and stops at 13. The count in made is added
// to, not reset, so it can run on over several pages.
void PagedGrid::LoadIcons(const TemplateRef& entry, GameObject& page, int first, int count,
                          int last, int& made,
                          const std::function<void(GameObject& icon, int number)>& set) {
  for (int number = first; number < first + count; ++number) {
    if (number < 1 || number > last) break;
    // Made under its page; its start, next frame, sees what set gives it here.
    GameObject* icon = Instantiate(entry, {}, {}, &page.transform());
    if (!icon) return;
    ++made;
    set(*icon, number);
  }
}

// Anchors over the whole holder with no sizeDelta give the page the holder's size; at width 800
// page 3 is shifted by 1600. MenuKeys reads the page number back from the name.
GameObject& PagedGrid::AddPage(GameObject& holder, int number, float pageWidth) {
  GameObject& page =
      Engine::Current().CreateObject("page" + std::to_string(number), &holder.transform());
  Rect* rect = page.AddComponent<Rect>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  rect->anchoredPosition = {pageWidth * static_cast<float>(number - 1), 0};
  return page;
}

void PagedGrid::SetGrid(GameObject& page, Vector2 cellSize, Vector2 spacing, int columns) {
  GridLayout* grid = page.AddComponent<GridLayout>();
  grid->cellSize = cellSize;
  grid->spacing = spacing;
  columns = std::max(columns, 1);
  grid->constraintCount = columns;
  // The grid centres its block itself, so the page stays centred at any window width,
  // also after the window changes shape.
  grid->centre = true;
}

Vector2 PagedGrid::TemplateSize(const TemplateRef& element) {
  Vector2 size{0, 0};
  GameObject& probe = Engine::Current().CreateObject("templateSize");
  // The copy is made under an inactive parent, so it is not shown while being measured. A template
  // without a Rect gives a size of zero.
  probe.SetActive(false);
  if (GameObject* copy = Instantiate(element, {}, {}, &probe.transform()))
    if (const Rect* rect = copy->GetComponent<Rect>()) size = rect->sizeDelta;
  Destroy(probe);
  return size;
}

// Without a swiper the strip counts as a single page.
bool PagedGrid::IsLastPage(const PageSwiper* swiper) {
  return PageSwiper::currentPage == (swiper ? swiper->totalPages : 1);
}

bool PagedGrid::IsFirstPage() { return PageSwiper::currentPage == 1; }

// Changes only the image's alpha; the button can still be pressed, and PageSwiper itself stops at
// the ends.
void PagedGrid::DimAtEnd(const Ref<Button>& button, bool atEnd) {
  if (Button* b = button.Get())
    if (Image* image = b->gameObject().GetComponent<Image>()) image->color.a = atEnd ? 0.5f : 1.0f;
}

}  // namespace motovia
