/*
 * Runs a panel that fills a grid with buttons and reports clicks, switches, volume, names and
 * chosen items as text on labels, and turns an object at a steady rate. Describe binds the fields
 * and methods to names; Awake then builds the items from those fields, and their buttons lead back
 * to ChooseItem.
 */
#include "platform/app/Demo.h"

#include "platform/core/Engine.h"
#include "platform/core/Numbers.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"

namespace motovia {

namespace {
// Items the demo's list makes: enough to scroll through many screens.
constexpr int kMaxItems = 1000;
}  // namespace

void DemoPanel::Describe(TypeBuilder<DemoPanel>& b) {
  b.Field("txtClicks", &DemoPanel::txtClicks)
      .Field("txtStatus", &DemoPanel::txtStatus)
      .Field("itemsContent", &DemoPanel::itemsContent)
      .Field("itemTemplate", &DemoPanel::itemTemplate)
      .Count("itemCount", &DemoPanel::itemCount, kMaxItems)
      .Field("clicks", &DemoPanel::clicks)
      .Method("CountClick", &DemoPanel::CountClick)
      .Method("SetSoundOn", &DemoPanel::SetSoundOn)
      .Method("SetVolume", &DemoPanel::SetVolume)
      .Method("SetPlayerName", &DemoPanel::SetPlayerName)
      .Method("ChooseItem", &DemoPanel::ChooseItem);
}

// Needs both the grid and the template; without either the grid stays empty. Numbers start at 1,
// so an itemCount of 24 makes item1 to item24.
void DemoPanel::Awake() {
  Rect* content = itemsContent.Get();
  if (!content || itemTemplate.empty()) return;
  for (int number = 1; number <= itemCount; ++number) {
    GameObject* item =
        gameObject().engine().Instantiate(itemTemplate.name, {}, {}, &content->transform());
    // Every round uses the same template, so one failure ends the filling; items already made
    // stay.
    if (!item) return;
    item->SetName("item" + std::to_string(number));
    if (Transform* label = item->transform().Find("label"))
      if (auto* text = label->gameObject().GetComponent<Label>())
        text->text = "Item " + std::to_string(number);
    // A handle, not this: the item could outlive the panel.
    if (auto* button = item->GetComponent<Button>())
      button->onClick.AddListener([panel = Ref<DemoPanel>(this), number] {
        if (panel) panel->ChooseItem(number);
      });
  }
}

void DemoPanel::CountClick() {
  // The count rises even when there is no label to show it.
  ++clicks;
  if (Label* label = txtClicks.Get()) label->text = "Clicks: " + std::to_string(clicks);
}

void DemoPanel::SetSoundOn(bool on) { Say(on ? "Sound on" : "Sound off"); }

void DemoPanel::SetVolume(float volume) { Say("Volume " + FloatToText(volume)); }

void DemoPanel::SetPlayerName(const std::string& name) {
  Say(name.empty() ? "No name" : "Hello, " + name);
}

void DemoPanel::ChooseItem(int number) { Say("Item " + std::to_string(number) + " chosen"); }

// All messages share one label, so each replaces the one before; without the label they are
// dropped.
void DemoPanel::Say(const std::string& line) {
  if (Label* label = txtStatus.Get()) label->text = line;
}

void DemoSpinner::Describe(TypeBuilder<DemoSpinner>& b) {
  b.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
}

// Scaling by the frame's time keeps the speed independent of the frame rate: 90 degrees a second
// over 1/60 s is 1.5 degrees.
void DemoSpinner::Update() { transform().Rotate(degreesPerSecond * Time::deltaTime); }

void RegisterDemoTypes(TypeRegistry& registry) {
  registry.Add<DemoPanel>("DemoPanel");
  registry.Add<DemoSpinner>("DemoSpinner");
}

}  // namespace motovia
