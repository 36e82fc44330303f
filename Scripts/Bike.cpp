// Placeholder bodies until this class is built; keeps the game linking meanwhile.
#include "Scripts/Bike.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Bike::Describe(TypeBuilder<Bike>& b) {
  (void)b;
}

void Bike::Start() {}
void Bike::Update() {}
void Bike::OnTriggerEnter(GameObject&) {}
void Bike::SlowUpdate() {}
void Bike::AccelerateDown() {}
void Bike::AccelerateUp() {}
void Bike::BrakeDown() {}
void Bike::BrakeUp() {}
void Bike::GearUp() {}
void Bike::GearDown() {}
void Bike::Brake() {}
void Bike::SetGearSpeed() {}
void Bike::ChangeGears() {}
void Bike::DisableChangingGear() {}
void Bike::StopBike() {}
void Bike::UpdateTurning() {}
void Bike::KeyboardControls() {}
void Bike::AccelerometerControls() {}
void Bike::TiltBike() {}
void Bike::Wheelie() {}
void Bike::UpdateBalance() {}
void Bike::ShockAbsAnimate() {}
void Bike::LimitTurning() {}
void Bike::WheelieDown() {}
void Bike::WheelieUp() {}
void Bike::TurnLeftDown() {}
void Bike::TurnLeftUp() {}
void Bike::TurnRightDown() {}
void Bike::TurnRightUp() {}
void Bike::CancelAllCommands() {}
bool Bike::IsWheeling() const { return false; }
bool Bike::IsBikeWheelingMax() const { return false; }
bool Bike::IsFrontShockDown() const { return false; }
float Bike::GetShakingAmount() const { return 0; }
void Bike::Fall() {}
void Bike::HideHit() {}
void Bike::GetUp() {}
void Bike::FlashBike() {}
void Bike::HideBike() {}
void Bike::ShowBike() {}
void Bike::CheckOverBound() {}
void Bike::SetStartDebug() {}

}  // namespace motovia
