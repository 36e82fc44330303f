// Creating the rider's bike for a race.
#include "Scripts/BikeManager.h"

#include <string>

#include "Scripts/Bike.h"
#include "Scripts/BikesManager.h"
#include "Scripts/Settings.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/RenderTypes.h"

namespace motovia {

// Builds the rider's bike by turning a 1-based bike number into a template, instantiating it and
// fitting it out. CreateBike drives the sequence and stores the new object and its Bike component
// in bike and bikeClass, which the later steps read instead of taking parameters. Those steps
// return early when what they need is absent, so a bike can end up without a camera or hit marker.
void BikeManager::Describe(TypeBuilder<BikeManager>& b) {
  b.Field("bikes", &BikeManager::bikes)
      .Field("bike", &BikeManager::bike)
      .Field("newBike", &BikeManager::newBike)
      .Field("hitTransform", &BikeManager::hitTransform)
      .Field("camTransform", &BikeManager::camTransform)
      .Field("bikeClass", &BikeManager::bikeClass);
  b.Method("CreateBike", &BikeManager::CreateBike);
}

// Numbers start at 1 while the vector starts at 0: with three bikes, 3 gives index 2, while 0 and
// 4 give an empty reference.
TemplateRef BikeManager::BikeTemplate(int number) const {
  if (number < 1 || number > static_cast<int>(bikes.size())) return {};
  return bikes[static_cast<size_t>(number - 1)];
}

void BikeManager::CreateBike() {
  newBike = BikeTemplate(BikesManager::curBike);
  if (newBike.empty()) {
    // A save naming a bike the list does not hold still gets a ride: the first bike.
    Debug::Log("BikeManager: no template for bike " + std::to_string(BikesManager::curBike) +
               " among " + std::to_string(bikes.size()) + "; riding bike 1");
    newBike = BikeTemplate(1);
    // Reached with an empty list or an empty first entry; bike and bikeClass then keep their
    // previous values.
    if (newBike.empty()) return;
  }
  GameObject* object = Instantiate(newBike, {0, 0, 0});
  if (!object) return;  // Instantiate has said which template is missing
  object->SetName("bike");
  bike = object;
  bikeClass = object->GetComponent<Bike>();
  SetUpgrades();
  CreateCamera();
  CreateHit();
  SetDebug();
}

// Each current value goes in as the base and is overwritten by the result, so a second call on the
// same bike would start from already upgraded figures.
void BikeManager::SetUpgrades() {
  Bike* b = bikeClass.Get();
  if (!b) return;
  const int n = BikesManager::curBike;
  b->topSpeed = BikesManager::GetUpgrade(n, "Speed", b->topSpeed);
  b->torque = BikesManager::GetUpgrade(n, "Acceleration", b->torque);
  b->brakeRate = BikesManager::GetUpgrade(n, "Brakes", b->brakeRate);
  b->turnRate = BikesManager::GetUpgrade(n, "Handling", b->turnRate);
  b->turningMax = BikesManager::GetUpgrade(n, "Handling", b->turningMax);
}

void BikeManager::CreateCamera() {
  GameObject* owner = bike.Get();
  if (!owner || camTransform.empty()) return;
  // The template's own local placement is the rider's eye relative to the bike.
  if (GameObject* cam = InstantiateAsPlaced(camTransform, &owner->transform()))
    cam->SetName("camera");
}

void BikeManager::CreateHit() {
  GameObject* owner = bike.Get();
  Bike* b = bikeClass.Get();
  if (!owner || !b || hitTransform.empty()) return;
  GameObject* marker = Instantiate(hitTransform, {}, {}, &owner->transform());
  if (!marker) return;
  marker->transform().SetEulerAngles({0, 0, 0});
  Vector3 eye{0, 0, 0};
  // Needs CreateCamera to have run first; without a child named "camera" the eye stays at the
  // bike's origin.
  if (Transform* cam = owner->transform().Find("camera")) eye = cam->localPosition();
  // An eye at (0, 1, 0) puts the marker at (0, 1, 2).
  marker->transform().SetLocalPosition(eye + Vector3(0, 0, 2));
  b->hit = marker;
  b->hitRend = marker->GetComponent<MeshRenderer>();
  if (MeshRenderer* rend = b->hitRend.Get()) rend->enabled = false;
}

void BikeManager::SetDebug() {
  const Settings* settings = Settings::Live();
  // Having no live settings counts as debug off, so "moto" is hidden then too.
  if (settings && settings->debug) return;
  if (GameObject* moto = FindObject("moto")) moto->SetActive(false);
}

}  // namespace motovia
