#include "platform/ui/UiTypes.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterUiTypes(TypeRegistry&) {}

}  // namespace motovia
