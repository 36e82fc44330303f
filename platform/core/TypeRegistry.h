// One description of each component type and of each class's class-wide fields: the scene
// loader reads fields through it, the runner's reports and traces write them, and
// ResetProgramState puts class-wide fields back to their program-start values.
//
//   void Game::Describe(TypeBuilder<Game>& b) {
//     b.Field("txtTime", &Game::txtTime).Static("raceStart", &Game::raceStart);
//     b.Method("Continue", &Game::Continue);
//   }
//   registry.Add<Game>("Game");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"

namespace motovia {

struct FieldDesc {
  std::string name;
  std::function<bool(Component&, const Json&, LoadContext&)> read;
  std::function<Json(const Component&)> write;
};

// A method that data can call, e.g. a button's click action; arg is null when none is given.
struct MethodDesc {
  std::string name;
  std::function<void(Component&, const Json& arg)> invoke;
};

struct TypeDesc {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldDesc> fields;
  std::vector<MethodDesc> methods;
  const FieldDesc* FindField(std::string_view n) const;
  const MethodDesc* FindMethod(std::string_view n) const;
};

// Class-wide fields of one class, with the values they had at program start.
struct ClassState {
  std::string className;
  struct Static {
    std::string name;
    std::function<Json()> write;
    std::function<void()> reset;
  };
  std::vector<Static> statics;
  std::vector<std::function<void()>> resetHooks;
  // The resets of the fields that belong to the scene: they go back at every scene load too.
  std::vector<std::function<void()>> sceneResets;
};

class ClassStateBuilder {
 public:
  explicit ClassStateBuilder(ClassState& state) : state_(state) {}
  // Records the field's present value as its program-start value: describe before changing.
  template <class V>
  ClassStateBuilder& Static(std::string name, V* field) {
    V initial = *field;
    state_.statics.push_back({std::move(name), [field] { return FieldCodec<V>::Write(*field); },
                              [field, initial] { *field = initial; }});
    return *this;
  }
  // A class-wide field that a scene sets for itself (the fog, the ambient light): back to
  // its program-start value whenever a scene loads, before the scene's objects are built.
  template <class V>
  ClassStateBuilder& SceneStatic(std::string name, V* field) {
    Static(std::move(name), field);
    state_.sceneResets.push_back(state_.statics.back().reset);
    return *this;
  }
  // Extra work for a reset that plain field values do not cover.
  ClassStateBuilder& OnReset(std::function<void()> hook) {
    state_.resetHooks.push_back(std::move(hook));
    return *this;
  }

 private:
  ClassState& state_;
};

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeDesc& desc, ClassState& state) : desc_(desc), statics_(state) {}

  // A member of T or of one of its bases (such as Component::enabled).
  template <class V, class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Field(std::string name, V B::*member) {
    desc_.fields.push_back(
        {std::move(name),
         [member](Component& c, const Json& j, LoadContext& ctx) {
           return FieldCodec<V>::Read(static_cast<T&>(c).*member, j, ctx);
         },
         [member](const Component& c) {
           return FieldCodec<V>::Write(static_cast<const T&>(c).*member);
         }});
    return *this;
  }
  // A count that data sets (tiles laid, cells made): more than `most` is held to `most`, with a
  // line naming the file and the object, so a typing slip cannot make millions of things.
  template <class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Count(std::string name, int B::*member, int most) {
    desc_.fields.push_back(
        {name,
         [member, name, most](Component& c, const Json& j, LoadContext& ctx) {
           int value = 0;
           if (!FieldCodec<int>::Read(value, j, ctx)) return false;
           if (value > most) {
             ctx.Problem("object " + ctx.objectPath + ": " + name + " " + std::to_string(value) +
                         " is more than " + std::to_string(most) + "; using " +
                         std::to_string(most));
             value = most;
           }
           static_cast<T&>(c).*member = value;
           return true;
         },
         [member](const Component& c) { return Json(static_cast<const T&>(c).*member); }});
    return *this;
  }
  template <class V>
  TypeBuilder& Static(std::string name, V* field) {
    statics_.Static(std::move(name), field);
    return *this;
  }
  TypeBuilder& OnReset(std::function<void()> hook) {
    statics_.OnReset(std::move(hook));
    return *this;
  }
  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    desc_.methods.push_back(
        {std::move(name), [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    desc_.methods.push_back({std::move(name), [fn](Component& c, const Json& arg) {
                               Arg value{};
                               LoadContext quiet;
                               if (!arg.is_null()) FieldCodec<Arg>::Read(value, arg, quiet);
                               (static_cast<T&>(c).*fn)(value);
                             }});
    return *this;
  }

 private:
  TypeDesc& desc_;
  ClassStateBuilder statics_;
};

class TypeRegistry {
 public:
  // The program's registry, filled once by the registrars below on first use.
  static TypeRegistry& Global();
  // Adds a function that registers a group of types (a layer's, the game's); the core's own
  // come first.
  static void AddRegistrar(void (*registrar)(TypeRegistry&));

  template <class T>
  void Add(const std::string& name) {
    auto desc = std::make_unique<TypeDesc>();
    desc->name = name;
    desc->type = typeid(T);
    desc->create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> builder(*desc, ClassFor(name));
    if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
    byType_[desc->type] = desc.get();
    byName_[name] = std::move(desc);
  }
  // Class-wide fields of a class that is not a component.
  ClassStateBuilder AddClass(const std::string& name) { return ClassStateBuilder(ClassFor(name)); }

  const TypeDesc* Find(std::string_view name) const;
  const TypeDesc* Find(std::type_index type) const;
  const std::vector<std::unique_ptr<ClassState>>& classes() const { return classes_; }
  // Puts every class-wide field back to its program-start value.
  void ResetClassStates() const;
  // Puts the fields described with SceneStatic back to theirs.
  void ResetSceneStates() const;

 private:
  ClassState& ClassFor(const std::string& name);
  std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>> byName_;
  std::map<std::type_index, const TypeDesc*> byType_;
  std::vector<std::unique_ptr<ClassState>> classes_;
};

// Every class-wide field back to its program-start value, the clock and random source
// included: each test and each run starts as a fresh program.
void ResetProgramState();

}  // namespace motovia
