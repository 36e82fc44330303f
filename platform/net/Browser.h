// Opening an address in the system browser. The desktop front end installs an opener that
// asks SDL; without one (headless runs, tests) the address goes to the status log.
#pragma once

#include <functional>
#include <string>

namespace motovia {

using UrlOpener = std::function<bool(const std::string& url)>;

// Opens url; a failed open is logged. Only http and https addresses are opened.
void OpenUrl(const std::string& url);
// Installs the opener of this run; an empty one restores logging.
void SetUrlOpener(UrlOpener opener);

}  // namespace motovia
