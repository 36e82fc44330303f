/*
 * Passes web addresses to one process-wide opener, or logs them while none is installed.
 */
#include "platform/net/Browser.h"

#include "platform/core/Debug.h"

namespace motovia {

namespace {
// Built on first use, so static initialisers can already set it.
UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}
}  // namespace

void OpenUrl(const std::string& url) {
  if (!url.starts_with("https://") && !url.starts_with("http://")) {
    Debug::Log("Open address: \"" + url + "\" is not a web address; not opened");
    return;
  }
  if (!Opener()) {
    Debug::Log("Open address: " + url);
    return;
  }
  if (!Opener()(url)) Debug::Log("Open address: the browser could not open " + url);
}

void SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

}  // namespace motovia
