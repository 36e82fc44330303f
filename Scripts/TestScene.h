// The rendering test scene ("test"): many copies of one test object in one material, laid at
// random places in a box ahead of the camera, with the frame rate and the median frame time
// of the last second on screen. It shows how the cost of a frame grows with what is drawn.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Label;
class InputField;

class TestScene : public Behaviour {
 public:
  static void Describe(TypeBuilder<TestScene>& b);
  static constexpr int kMinCount = 10;
  static constexpr int kMaxCount = 20000;

  // --- what the next Create makes (scene data sets the lists) ---
  int count = 1000;                          // copies, kMinCount to kMaxCount
  int objectKind = 0;                        // index into objectTemplates
  int materialKind = 0;                      // index into materials
  std::vector<TemplateRef> objectTemplates;  // a box, a traffic car, the rider's bike
  std::vector<std::string> objectNames;      // shown on screen, one per template
  std::vector<std::string> materials;        // flat colour, lit, lit and textured, lit with fog
  std::vector<std::string> materialNames;
  int fogMaterial = 3;  // the material kind drawn with the scene's fog on
  // The box copies are laid in, in world units, before each object's spread.
  Vector3 areaCentre{0, 0, 150};
  Vector3 areaHalfSize{120, 50, 120};
  std::vector<float> objectSpread;  // per object: how much larger its box is than the area

  // --- what the scene shows ---
  int copies = 0;  // copies alive now
  Ref<GameObject> copiesRoot;
  Ref<Label> txtCount;
  Ref<Label> txtChoice;
  Ref<Label> txtCopies;
  Ref<Label> txtFps;
  Ref<Label> txtFrameTime;
  Ref<InputField> inputCount;

  void Start() override;
  void Update() override;

  // --- the buttons and the input field ---
  void SetCount(int n);
  void SetCountText(const std::string& text);
  void SelectObject(int kind);
  void SelectMaterial(int kind);
  // Replaces the copies with `count` new ones of the chosen object and material.
  void Create();
  void Clear();
  void Back();

 private:
  GameObject* Model();
  void ShowChoice();
  void ShowFrameTimes();

  std::deque<std::pair<double, float>> frames_;  // (unscaled time, frame time) of the last second
  Ref<GameObject> models_;                       // inactive: the models' behaviours never run
  Ref<GameObject> model_;
  int modelKind_ = -1;
  double nextShow_ = 0;
};

}  // namespace motovia
