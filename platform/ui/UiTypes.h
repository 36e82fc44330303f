// Registers the user-interface component types.
#pragma once

namespace motovia {
class TypeRegistry;
void RegisterUiTypes(TypeRegistry& registry);
}  // namespace motovia
