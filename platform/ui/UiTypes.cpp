/*
 * Connects the user-interface layer to the core by adding its component types to a type registry
 * and its pointer routing to an engine.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

namespace motovia {

// The strings are the names a registry finds the types by: a persistent call "Toggle.SetIsOn"
// depends on "Toggle" being spelled this way.
void RegisterUiTypes(TypeRegistry& registry) {
  registry.Add<Canvas>("Canvas");
  registry.Add<Rect>("Rect");
  registry.Add<Label>("Label");
  registry.Add<Image>("Image");
  registry.Add<Button>("Button");
  registry.Add<Toggle>("Toggle");
  registry.Add<Slider>("Slider");
  registry.Add<InputField>("InputField");
  registry.Add<GridLayout>("GridLayout");
  registry.Add<ScrollView>("ScrollView");
  registry.Add<Animator>("Animator");
}

// The engine takes ownership. The constructor just keeps the engine reference; the input state is
// fetched later, in BeginFrame.
void AddUiService(Engine& engine) {
  engine.SetService<UiSystem>(std::make_unique<UiSystem>(engine));
}

}  // namespace motovia
