// The codebook file operators already keep, read for `import`:
//
//   { "codes": [ { "code": "ABC", "reward": 500, "used": false }, ... ] }
//
// Everything in it is checked before any code reaches the store, so a file with one bad entry
// changes nothing.
#pragma once

#include <string>
#include <vector>

#include "codeservice/Store.h"

namespace motovia::codeservice {

// False, with a line naming the file and the fault, for anything but a readable regular file
// holding such a list of valid, distinct codes.
bool ReadCodebook(const std::string& path, std::vector<CodeEntry>* entries, std::string* error);

}  // namespace motovia::codeservice
