// The one copy of the JSON library's classes that the whole game links (see the header).
#include "platform/core/JsonInstances.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::basic_json<>;
MOTOVIA_JSON_PARTS(, nlohmann::ordered_json)
MOTOVIA_JSON_PARTS(, nlohmann::json)
