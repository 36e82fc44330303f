#include "platform/ui/UiSystem.h"

#include "platform/core/Engine.h"

namespace motovia {

struct UiSystem::Impl {};

UiSystem::UiSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}
UiSystem::~UiSystem() = default;

void UiSystem::ProcessInput(std::vector<PointerInput>, std::string) {}
void UiSystem::OnObjectDestroyed(GameObject&) {}
std::optional<ScreenRect> UiSystem::ScreenRectOf(const GameObject&) const { return std::nullopt; }
GameObject* UiSystem::TopmostAt(Vector2) const { return nullptr; }
InputField* UiSystem::focusedField() const { return nullptr; }

}  // namespace motovia
