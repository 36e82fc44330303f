// The runner: parses the command line, sets up an engine (headless for now), plays an
// optional input script, writes reports and traces, and returns the exit code.
#pragma once

namespace motovia {
int RunMotovia(int argc, char** argv);
}  // namespace motovia
