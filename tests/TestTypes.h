// Component types that exist only for the tests, registered beside the game's.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class TypeRegistry;

// A behaviour with one field of every kind the loader reads.
class Probe : public Behaviour {
 public:
  static void Describe(TypeBuilder<Probe>& b);
  static inline int created = 0;        // class-wide, counts Awake calls
  static inline std::string lastCall;   // class-wide, set by the methods below

  int count = 0;
  float speed = 0;
  std::string label;
  Vector3 offset{0, 0, 0};
  Color tint;
  Ref<GameObject> target;
  Ref<Probe> peer;
  TemplateRef spawn;
  std::vector<float> values;

  void Awake() override { ++created; }
  void Update() override { ++count; }
  void Poke() { lastCall = "Poke"; }
  void PokeWith(int n) { lastCall = "PokeWith " + std::to_string(n); }
};

void RegisterTestTypes(TypeRegistry& registry);

}  // namespace motovia
