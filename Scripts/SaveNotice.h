// The notice that tells the player the game is not being saved, and why, in the game's
// language, over whatever the scene shows. It is shown once per kind of failure in a run, so
// that a disk that stays full does not put it up again at every save; its button closes it.
#pragma once

#include <string>
#include <vector>

#include "platform/storage/AtomicFile.h"

namespace motovia {

class TypeRegistry;

class SaveNotice {
 public:
  // The kinds told so far in this run, by name ("noRoom", "readOnly", "inUse", "failed").
  static inline std::vector<std::string> told;

  // Puts the notice for why up on the scene's "Canvas", unless that kind was told already
  // (or there is no canvas to show it on: a later scene then tells it).
  static void Show(WriteFailure why);
  // The notice's text for why, in the language of the live settings.
  static std::string Text(WriteFailure why);

  static void Register(TypeRegistry& registry);
};

}  // namespace motovia
