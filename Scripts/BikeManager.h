// The bike set-up object of the garage and the race, made by the scene controller from
// the scene's template and gone with its scene. Holds the templates of all bikes and
// creates the rider's bike for a race, with its bought upgrades, the rider's-eye camera and
// the hit marker.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

template <class T>
class TypeBuilder;
class Bike;

class BikeManager : public Behaviour {
 public:
  static void Describe(TypeBuilder<BikeManager>& b);

  std::vector<TemplateRef> bikes;  // bike 1 first; set in the template
  Ref<GameObject> bike;            // the bike created for the race
  TemplateRef newBike;             // the template it was made from
  TemplateRef hitTransform;
  TemplateRef camTransform;
  Ref<Bike> bikeClass;

  // Creates the chosen bike, named "bike", with its upgrades, camera and hit marker.
  void CreateBike();
  void SetUpgrades();
  void CreateCamera();
  void CreateHit();
  void SetDebug();

  // The template of bike number (1 first); empty when the list has no such entry.
  TemplateRef BikeTemplate(int number) const;
};

}  // namespace motovia
