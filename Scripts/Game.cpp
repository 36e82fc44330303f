// Placeholder bodies until this class is built; keeps the game linking meanwhile.
#include "Scripts/Game.h"

#include "platform/core/TypeRegistry.h"

namespace motovia {

void Game::Describe(TypeBuilder<Game>& b) {
  (void)b;
}

void Game::ResetFinishData() {}
void Game::SetContinuesLeft() {}
void Game::Start() {}
void Game::Update() {}
void Game::SlowUpdate() {}
void Game::UpdateAllTimeRacing() {}
void Game::SetInitRace() {}
void Game::CallInitRace() {}
void Game::InitRace() {}
void Game::SetRaceButtons() {}
bool Game::IsFirstConfig() const { return false; }
void Game::HideShowBalance(const std::string&) {}
void Game::FinishRace(const std::string&) {}
void Game::CallPopupFell() {}
void Game::CallPopupTimesUp() {}
void Game::Continue() {}
void Game::CancelContinue() {}
void Game::UpdateTopSpeed() {}
void Game::UpdateWheeliePts() {}
void Game::UpdateWheelingPoints() {}
void Game::SetLevelPoints() {}
void Game::CalculateTotalPoints() {}
void Game::CalculateFinishBonus() {}

}  // namespace motovia
