/*
 * Looks up type, field and method descriptions and puts class-wide state back for a fresh run.
 * Registrars wait in a list until the first call of Global(), which registers the core types and
 * then runs them in the order they were added. The reset functions walk the states that ClassFor
 * gathered by class name.
 */
#include "platform/core/TypeRegistry.h"

#include "platform/core/CoreTypes.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace motovia {

const FieldDesc* TypeDesc::FindField(std::string_view n) const {
  for (const FieldDesc& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodDesc* TypeDesc::FindMethod(std::string_view n) const {
  for (const MethodDesc& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

namespace {
// Built on first call, so a static initialiser in another file can add a registrar whatever order
// the files are initialised in.
std::vector<void (*)(TypeRegistry&)>& Registrars() {
  static std::vector<void (*)(TypeRegistry&)> list;
  return list;
}
bool g_built = false;
}  // namespace

void TypeRegistry::AddRegistrar(void (*registrar)(TypeRegistry&)) {
  assert(!g_built && "registrars must be added before the registry is first used");
  Registrars().push_back(registrar);
}

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry = [] {
    TypeRegistry r;
    RegisterCoreTypes(r);
    for (auto* registrar : Registrars()) registrar(r);
    g_built = true;
    return r;
  }();
  return registry;
}

const TypeDesc* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeDesc* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Each state has its own heap block, so the returned reference stays good while classes_ grows.
ClassState& TypeRegistry::ClassFor(const std::string& name) {
  for (auto& c : classes_)
    if (c->className == name) return *c;
  classes_.push_back(std::make_unique<ClassState>());
  classes_.back()->className = name;
  return *classes_.back();
}

void TypeRegistry::ResetClassStates() const {
  for (const auto& c : classes_) {
    // Fields go back before the same class's hooks run, so a hook finds them at their starting
    // values.
    for (const auto& s : c->statics) s.reset();
    for (const auto& hook : c->resetHooks) hook();
  }
}

void TypeRegistry::ResetSceneStates() const {
  for (const auto& c : classes_)
    for (const auto& reset : c->sceneResets) reset();
}

void ResetProgramState() {
  Time::Reset();
  Random::Seed(Random::kDefaultSeed);
  TypeRegistry::Global().ResetClassStates();
}

}  // namespace motovia
