// The game binary: the runner with the game's types and content, shown in the desktop window
// unless --headless is given.
#include "app/RegisterGame.h"
#include "platform/app/DesktopFrontEnd.h"
#include "platform/app/Runner.h"

int main(int argc, char** argv) {
  motovia::RegisterGame();
  return motovia::RunMotovia(argc, argv, &motovia::OpenDesktopFrontEnd);
}
