// What the race's popups show right now, in the words the race's old status lines used:
// "popup LevelFinished", "popup Lose", "popup small Fell", "popup small TimesUp" (joined
// by ";"), read from the live popups' title keys, in this process or from a runner report.
#pragma once

#include <string>

#include "Scripts/Translate.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"

namespace motovia {

inline std::string PopupWordsFor(const std::string& object, const std::string& titleKey) {
  if (object == "popup") {
    if (titleKey == "levelFinished") return "popup LevelFinished;";
    if (titleKey == "lose") return "popup Lose;";
  } else if (object == "popupSmall") {
    if (titleKey == "fell") return "popup small Fell;";
    if (titleKey == "timesUp") return "popup small TimesUp;";
  }
  return {};
}

inline void CollectPopups(Transform& at, std::string& out) {
  for (Transform* child : at.children()) {
    GameObject& object = child->gameObject();
    if (object.destroying()) continue;
    if (object.name() == "popup" || object.name() == "popupSmall")
      if (Transform* title = child->Find("txtAnimated"))
        if (Translate* key = title->gameObject().GetComponent<Translate>())
          out += PopupWordsFor(object.name(), key->id);
    CollectPopups(*child, out);
  }
}

inline std::string ShownPopups(Engine& engine) {
  std::string out;
  for (GameObject* root : engine.roots())
    if (!root->destroying()) CollectPopups(root->transform(), out);
  return out;
}

// The same from a report's object list (paths such as "Canvas/popup/txtAnimated").
inline std::string ShownPopups(const Json& report) {
  std::string out;
  for (const Json& object : report["objects"]) {
    const std::string path = object["path"];
    for (const char* popup : {"popup", "popupSmall"}) {
      const std::string tail = std::string("/") + popup + "/txtAnimated";
      if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail))
        continue;
      for (const Json& component : object["components"])
        if (component["type"] == "Translate") out += PopupWordsFor(popup, component["id"]);
    }
  }
  return out;
}

}  // namespace motovia
