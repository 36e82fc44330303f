#include "platform/app/Runner.h"

namespace motovia {
int RunMotovia(int, char**) { return 0; }
}  // namespace motovia
