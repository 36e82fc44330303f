// The demo scene's behaviours (scenes/demo.json): a panel that shows every kind of
// user-interface element at work, and a spinning cube. They also serve as short examples
// of wiring elements from data (persistent calls) and from code (listeners).
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class TypeRegistry;
class Label;
class Rect;

class DemoPanel : public Behaviour {
 public:
  static void Describe(TypeBuilder<DemoPanel>& b);

  Ref<Label> txtClicks;
  Ref<Label> txtStatus;
  Ref<Rect> itemsContent;  // the scroll view's content, a grid
  TemplateRef itemTemplate;
  int itemCount = 24;
  int clicks = 0;

  // Fills the grid with items whose buttons report back through code listeners.
  void Awake() override;

  void CountClick();
  void SetSoundOn(bool on);
  void SetVolume(float volume);
  void SetPlayerName(const std::string& name);
  void ChooseItem(int number);

 private:
  void Say(const std::string& line);
};

class DemoSpinner : public Behaviour {
 public:
  static void Describe(TypeBuilder<DemoSpinner>& b);

  Vector3 degreesPerSecond{0, 90, 0};

  void Update() override;
};

void RegisterDemoTypes(TypeRegistry& registry);

}  // namespace motovia
