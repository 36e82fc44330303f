// The service's command line:
//
//   motovia-codeservice [--db DB] [serving options]            serves
//   motovia-codeservice [--db DB] add CODE REWARD | list | retire CODE | import FILE
//
// DB is an SQLite file (codes.sqlite unless given) or a postgresql:// address.
#pragma once

#include <string>
#include <vector>

#include "codeservice/Server.h"

namespace motovia::codeservice {

struct Options {
  std::string db = "codes.sqlite";
  ServerSettings server;
  // The verb and its arguments; empty to serve.
  std::vector<std::string> verb;
};

enum class Parsed { Run, Help, Version, Fault };

// Fault leaves the reason in `error`, for one line on stderr and exit status 2.
Parsed ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

extern const char* const kUsage;

}  // namespace motovia::codeservice
