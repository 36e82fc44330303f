/*
 * Moves button rectangles to match coordinates held class-wide in DataManager, and copies them
 * back when the player's layout is saved. One table ties a button to its current and default
 * coordinates, and placing, saving and resetting all walk it. At start the two groups are widened
 * first, then the single buttons are placed. Saving and resetting change DataManager's values in
 * memory; nothing here writes them to disk.
 */
#include "Scripts/LayoutManager.h"

#include "Scripts/DataManager.h"
#include "Scripts/Functions.h"
#include "platform/core/Debug.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Rect.h"

namespace motovia {

namespace {

// The button is a pointer to member, so one constant table serves whichever LayoutManager applies
// it with this->*. Only x and y can be written through a slot; the defaults are const.
struct ButtonSlot {
  Ref<Rect> LayoutManager::*button;
  float* x;
  float* y;
  const float* defaultX;
  const float* defaultY;
};

// A button without a row here is neither placed, saved nor reset.
const ButtonSlot kSlots[] = {
    {&LayoutManager::btWheelie, &DataManager::btWheelieX, &DataManager::btWheelieY,
     &DataManager::defaultBtWheelieX, &DataManager::defaultBtWheelieY},
    {&LayoutManager::btAccelerate, &DataManager::btAccelerateX, &DataManager::btAccelerateY,
     &DataManager::defaultBtAccelerateX, &DataManager::defaultBtAccelerateY},
    {&LayoutManager::btBrake, &DataManager::btBrakeX, &DataManager::btBrakeY,
     &DataManager::defaultBtBrakeX, &DataManager::defaultBtBrakeY},
    {&LayoutManager::btLeft, &DataManager::btLeftX, &DataManager::btLeftY,
     &DataManager::defaultBtLeftX, &DataManager::defaultBtLeftY},
    {&LayoutManager::btRight, &DataManager::btRightX, &DataManager::btRightY,
     &DataManager::defaultBtRightX, &DataManager::defaultBtRightY},
    {&LayoutManager::btGearUp, &DataManager::btGearUpX, &DataManager::btGearUpY,
     &DataManager::defaultBtGearUpX, &DataManager::defaultBtGearUpY},
    {&LayoutManager::btGearDown, &DataManager::btGearDownX, &DataManager::btGearDownY,
     &DataManager::defaultBtGearDownX, &DataManager::defaultBtGearDownY},
};

}  // namespace

void LayoutManager::Describe(TypeBuilder<LayoutManager>& b) {
  b.Field("btsLeft", &LayoutManager::btsLeft)
      .Field("btsRight", &LayoutManager::btsRight)
      .Field("btWheelie", &LayoutManager::btWheelie)
      .Field("btAccelerate", &LayoutManager::btAccelerate)
      .Field("btBrake", &LayoutManager::btBrake)
      .Field("btLeft", &LayoutManager::btLeft)
      .Field("btRight", &LayoutManager::btRight)
      .Field("btGearUp", &LayoutManager::btGearUp)
      .Field("btGearDown", &LayoutManager::btGearDown)
      .Method("SaveBtsPosition", &LayoutManager::SaveBtsPosition)
      .Method("ResetBtsPosition", &LayoutManager::ResetBtsPosition);
}

void LayoutManager::Start() {
  SetBtsGroupPosition();
  SetBtsPosition();
}

// Multiplies the present x, so a second call would widen again: 100 becomes 170, then 289 on
// "18:9". Start calls it once. The sign is kept, so groups on opposite sides of their anchor move
// apart.
void LayoutManager::SetBtsGroupPosition() {
  // The scene controller sets the aspect class before anything else starts; a layout in a
  // scene without one reads the screen itself.
  const std::string aspect =
      DataManager::aspect.empty() ? Functions::GetScreenAspectRatio() : DataManager::aspect;
  float widen = 1;
  if (aspect == "18:9")
    widen = 1.7f;
  else if (aspect == "21:9")
    widen = 2;
  else
    return;
  for (const Ref<Rect>* group : {&btsLeft, &btsRight})
    if (Rect* rect = group->Get()) rect->anchoredPosition.x *= widen;
}

// In other scenes the buttons stay where the scene put them.
void LayoutManager::SetBtsPosition() {
  if (DataManager::scene != "race") return;
  for (const ButtonSlot& slot : kSlots)
    if (Rect* rect = (this->*slot.button).Get()) rect->anchoredPosition = {*slot.x, *slot.y};
}

void LayoutManager::SaveBtsPosition() {
  for (const ButtonSlot& slot : kSlots) {
    Rect* rect = (this->*slot.button).Get();
    if (!rect) {
      Debug::Log("LayoutManager: a button of the layout is missing; its position is kept");
      continue;
    }
    *slot.x = rect->anchoredPosition.x;
    *slot.y = rect->anchoredPosition.y;
  }
}

void LayoutManager::ResetBtsPosition() {
  // Needs no Rect, so a missing button's stored position is reset too, and this happens in any
  // scene.
  for (const ButtonSlot& slot : kSlots) {
    *slot.x = *slot.defaultX;
    *slot.y = *slot.defaultY;
  }
  SetBtsPosition();
}

}  // namespace motovia
