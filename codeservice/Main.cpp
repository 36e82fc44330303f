// The gift-code service a site owner runs beside the game's web site; see Options.h for its
// command line and Server.h for what it answers. Put it behind the site's HTTPS front and
// point the game's "codeServiceUrl" at that front.
//
// Exit status: 0 done, 1 a verb the store refused or a port that cannot be had, 2 a bad
// command line, codebook or database.
#include <charconv>
#include <cstdio>
#include <string>

#include "codeservice/Codebook.h"
#include "codeservice/Options.h"
#include "codeservice/Server.h"
#include "codeservice/Store.h"

using namespace motovia::codeservice;

namespace {

int Fault(const std::string& why, int status = 2) {
  std::fprintf(stderr, "motovia-codeservice: %s\n", why.c_str());
  return status;
}

const char* State(const CodeEntry& entry) {
  return entry.retired ? "retired" : entry.used ? "used" : "unused";
}

int RunVerb(Store& store, const std::vector<std::string>& verb) {
  const std::string& name = verb[0];
  if (name == "add") {
    CodeEntry entry;
    entry.code = verb[1];
    const std::string& text = verb[2];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), entry.reward);
    if (!IsValidCode(entry.code))
      return Fault("add: a code is 1 to 64 letters, digits, '-' or '_'");
    if (ec != std::errc() || end != text.data() + text.size() || !IsValidReward(entry.reward))
      return Fault("add: the reward is a number above 0 and at most " + RewardText(kMostReward));
    const Done done = store.Add(entry);
    if (!done.ok) return Fault("add: " + done.error, 1);
    std::printf("added %s.%s\n", entry.code.c_str(), RewardText(entry.reward).c_str());
    return 0;
  }
  if (name == "retire") {
    if (!IsValidCode(verb[1])) return Fault("retire: that code is not in the book", 1);
    const Done done = store.Retire(verb[1]);
    if (!done.ok) return Fault("retire: " + done.error, 1);
    std::printf("retired %s\n", verb[1].c_str());
    return 0;
  }
  if (name == "import") {
    std::vector<CodeEntry> entries;
    std::string error;
    if (!ReadCodebook(verb[1], &entries, &error)) return Fault("import: " + error);
    int added = 0;
    const Done done = store.Import(entries, &added);
    if (!done.ok) return Fault("import: " + done.error, 1);
    std::printf("imported %d new code(s) of %zu\n", added, entries.size());
    return 0;
  }
  std::vector<CodeEntry> entries;
  const Done done = store.List(&entries);
  if (!done.ok) return Fault("list: " + done.error, 1);
  for (const CodeEntry& entry : entries)
    std::printf("%s\t%s\t%s\n", entry.code.c_str(), RewardText(entry.reward).c_str(), State(entry));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  switch (ParseOptions(argc, argv, &options, &error)) {
    case Parsed::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Parsed::Version:
      std::printf("motovia-codeservice %s\n", MOTOVIA_VERSION);
      return 0;
    case Parsed::Fault:
      std::fprintf(stderr, "motovia-codeservice: %s\n%s", error.c_str(), kUsage);
      return 2;
    case Parsed::Run:
      break;
  }

  const bool serving = options.verb.empty();
  std::unique_ptr<Store> store = OpenStore(options.db, serving, &error);
  if (!store) return Fault(error);
  if (!serving) return RunVerb(*store, options.verb);

  Server server(*store, options.server);
  if (!server.Listen(&error)) return Fault(error, 1);
  // The first line says where the service listens; tests and scripts read the port from it.
  std::printf("listening on %s:%d\n", options.server.host.c_str(), server.port());
  std::fflush(stdout);
  server.Run();
  std::fprintf(stderr, "motovia-codeservice: stopped\n");
  return 0;
}
