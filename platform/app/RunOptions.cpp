/*
 * Adds a class entry whose reset hook clears the static options.
 */
#include "platform/app/RunOptions.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void RegisterRunOptions(TypeRegistry& registry) {
  registry.AddClass("RunOptions").OnReset(&RunOptions::Reset);
}

}  // namespace motovia
