/*
 * Turns a failed write into a popup on the canvas. One table ties each failure to the name
 * remembered in told and to the key of its translated text. Show looks the failure up there,
 * builds the popup from its template, replaces its text and wires its close button.
 */
#include "Scripts/SaveNotice.h"

#include <algorithm>

#include "Scripts/PopupManager.h"
#include "Scripts/Translate.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace motovia {

namespace {

struct Kind {
  WriteFailure failure;
  const char* name;
  const char* textKey;
};

// The last row doubles as the fallback of KindOf, so the general failure must stay at the end.
constexpr Kind kKinds[] = {
    {WriteFailure::kNoRoom, "noRoom", "saveNoRoom"},
    {WriteFailure::kReadOnly, "readOnly", "saveReadOnly"},
    {WriteFailure::kInUse, "inUse", "saveInUse"},
    {WriteFailure::kOther, "failed", "saveFailed"},
};

const Kind& KindOf(WriteFailure why) {
  for (const Kind& kind : kKinds)
    if (kind.failure == why) return kind;
  return kKinds[std::size(kKinds) - 1];
}

}  // namespace

std::string SaveNotice::Text(WriteFailure why) {
  return Translate::GetNoticeText(KindOf(why).textKey);
}

void SaveNotice::Show(WriteFailure why) {
  // KindOf would turn kNone into "failed", so it has to be stopped here.
  if (why == WriteFailure::kNone || !Engine::HasCurrent()) return;
  const Kind& kind = KindOf(why);
  if (std::find(told.begin(), told.end(), kind.name) != told.end()) return;
  GameObject* canvas = FindObject("Canvas");
  if (!canvas) return;
  GameObject* notice = Instantiate(TemplateRef{"popupNotice"}, canvas->transform().position(), {},
                                   &canvas->transform());
  if (!notice) return;
  // Recorded only once the popup exists, so a missing canvas or a failed Instantiate leaves this
  // kind to be told at a later failure.
  told.emplace_back(kind.name);
  PopupManager::SetLocalPosition(*notice, {0, 0, 0});
  if (Transform* holder = notice->transform().Find("txt")) {
    // No key: the notice's own would put the game's announcement back when the label starts.
    if (Translate* key = holder->gameObject().GetComponent<Translate>()) key->id.clear();
    if (Label* text = holder->gameObject().GetComponent<Label>()) text->text = Text(why);
  }
  // The listener holds a Ref and checks it, since the popup may already be gone when it runs.
  const Ref<GameObject> shown(notice);
  if (Transform* close = notice->transform().Find("btContinue"))
    if (Button* button = close->gameObject().GetComponent<Button>())
      button->onClick.AddListener([shown] {
        if (GameObject* open = shown.Get()) Destroy(*open);
      });
  Debug::Log(std::string("Save notice shown: ") + kind.name);
}

void SaveNotice::Register(TypeRegistry& r) {
  r.AddClass("SaveNotice").Static("told", &told).OnReset([] { told.clear(); });
}

}  // namespace motovia
