/*
 * Turns the persistent calls of an event into method calls on components, and converts them from
 * and to JSON. Both reading and firing split the call's text and check its name against the type
 * registry. A bad name is reported while loading but the call is kept; when the event fires, the
 * same check logs the failure and nothing is called.
 */
#include "platform/ui/UiEvent.h"

#include "platform/core/Debug.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

namespace {
struct CallName {
  std::string type;
  std::string method;
};

// "Type.Method" split at its last dot; empty parts when there is no dot.
CallName SplitCall(const std::string& call) {
  // With the last dot as the split, "A.B.C" gives type "A.B" and method "C". "Game." gives an
  // empty method, which CallProblem turns down.
  const size_t dot = call.rfind('.');
  if (dot == std::string::npos) return {};
  return {call.substr(0, dot), call.substr(dot + 1)};
}

// Why the call cannot be made with the registry's types, or empty when it can.
std::string CallProblem(const CallName& name) {
  if (name.type.empty() || name.method.empty()) return "is not \"Type.Method\"";
  const TypeDesc* type = TypeRegistry::Global().Find(name.type);
  if (!type) return "names no component type";
  if (!type->FindMethod(name.method)) return "names no method that " + name.type + " describes";
  return {};
}
}  // namespace

void InvokePersistentCall(const PersistentCall& call, const Json& eventValue) {
  GameObject* target = call.target.Get();
  if (!target) {
    Debug::Log("UI call " + call.call + ": its target is gone");
    return;
  }
  const CallName name = SplitCall(call.call);
  if (const std::string problem = CallProblem(name); !problem.empty()) {
    Debug::Log("UI call " + call.call + " on " + target->transform().Path() + ": " + problem);
    return;
  }
  const TypeDesc* type = TypeRegistry::Global().Find(name.type);
  for (const auto& component : target->components()) {
    // Descriptors are compared by address, so a component must have this very type. The first
    // match gets the call and ends the loop, which then no longer touches a component list that
    // the method may have changed.
    if (component->type() != type) continue;
    type->FindMethod(name.method)->invoke(*component, call.arg.is_null() ? eventValue : call.arg);
    return;
  }
  Debug::Log("UI call " + call.call + ": " + target->transform().Path() + " has no " + name.type);
}

bool FieldCodec<PersistentCall>::Read(PersistentCall& v, const Json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("call") || !j.at("call").is_string()) return false;
  v.call = j.at("call").get<std::string>();
  // An absent "arg" and an explicit null end up the same: the event's own value is passed on
  // firing.
  v.arg = j.contains("arg") ? j.at("arg") : Json();
  if (const std::string problem = CallProblem(SplitCall(v.call)); !problem.empty())
    ctx.Problem("object " + ctx.objectPath + ": call \"" + v.call + "\" " + problem);
  if (!j.contains("target")) {
    ctx.Problem("object " + ctx.objectPath + ": call \"" + v.call + "\" has no target");
    return true;
  }
  return ReadReference(v.target, j.at("target"), ctx);
}

Json FieldCodec<PersistentCall>::Write(const PersistentCall& v) {
  Json out = Json::object();
  out["target"] = FieldCodec<Ref<GameObject>>::Write(v.target);
  out["call"] = v.call;
  if (!v.arg.is_null()) out["arg"] = v.arg;
  return out;
}

}  // namespace motovia
