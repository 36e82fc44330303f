// Creating the rider's bike. For now every race rides the same bike; the chosen bike, its
// upgrades, the rider's camera and the hit marker come with the bike set-up work.
#include "Scripts/BikeManager.h"

#include "Scripts/Bike.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace motovia {

void BikeManager::Describe(TypeBuilder<BikeManager>& b) {
  b.Field("bikes", &BikeManager::bikes)
      .Field("bike", &BikeManager::bike)
      .Field("newBike", &BikeManager::newBike)
      .Field("hitTransform", &BikeManager::hitTransform)
      .Field("camTransform", &BikeManager::camTransform)
      .Field("bikeClass", &BikeManager::bikeClass);
  b.Method("CreateBike", &BikeManager::CreateBike);
}

void BikeManager::CreateBike() {
  newBike = TemplateRef{"bike4"};
  GameObject* object = Instantiate(newBike, {0, 0, 0});
  if (!object) return;  // Instantiate has said which template is missing
  object->SetName("bike");
  bike = object;
  bikeClass = object->GetComponent<Bike>();
}

}  // namespace motovia
