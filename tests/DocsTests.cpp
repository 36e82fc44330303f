// The developer documentation keeps up with the runner: every flag the command line reads,
// every script action and every key name has its place in docs/, and the example script
// there reads as a script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/app/Script.h"
#include "platform/input/Input.h"

namespace motovia {
namespace {

std::string ReadDoc(const std::string& name) {
  std::ifstream in(std::string(MOTOVIA_DOCS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Docs, RunnerPageHasARowForEveryFlag) {
  const std::string doc = ReadDoc("runner.md");
  ASSERT_FALSE(doc.empty());
  // The help's table is the command line's own: one "  -x, --flag ..." or "      --flag ..."
  // line a flag, before the exit status.
  std::istringstream help(CommandLineHelp());
  int flags = 0;
  for (std::string line; std::getline(help, line) && !line.starts_with("Exit status");) {
    const size_t at = line.find_first_not_of(' ');
    if (at != 2 && at != 6) continue;
    size_t begin = at;
    if (line.compare(at, 1, "-") == 0 && line.compare(at, 2, "--") != 0 &&
        line.compare(at + 2, 4, ", --") == 0)
      begin = at + 4;
    if (line.compare(begin, 2, "--") != 0) continue;
    const std::string flag = line.substr(begin, line.find(' ', begin) - begin);
    ++flags;
    EXPECT_NE(doc.find("| `" + flag), std::string::npos) << flag << " has no row in docs/runner.md";
  }
  EXPECT_GT(flags, 0);
}

TEST(Docs, ScriptsPageHasARowForEveryActionAndNamesEveryKey) {
  const std::string doc = ReadDoc("scripts.md");
  ASSERT_FALSE(doc.empty());
  // Actions are numbered from 0; the first number without a name is past the last.
  int actions = 0;
  for (int i = 0; ActionName(static_cast<ScriptAction>(i)) != "?"; ++i, ++actions) {
    const std::string action(ActionName(static_cast<ScriptAction>(i)));
    EXPECT_NE(doc.find("| `" + action + "` |"), std::string::npos)
        << action << " has no row in docs/scripts.md";
  }
  EXPECT_GT(actions, 0);
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    const std::string key(KeyName(static_cast<Key>(k)));
    EXPECT_NE(doc.find("`" + key + "`"), std::string::npos)
        << "the key " << key << " is not named in docs/scripts.md";
  }
}

TEST(Docs, ScriptsPageExampleReadsAsAScript) {
  const std::string doc = ReadDoc("scripts.md");
  const std::string open = "```script\n";
  const size_t begin = doc.find(open);
  ASSERT_NE(begin, std::string::npos) << "docs/scripts.md has no example script";
  const size_t end = doc.find("```", begin + open.size());
  ASSERT_NE(end, std::string::npos);
  const ScriptParseResult parsed =
      ParseScript(doc.substr(begin + open.size(), end - begin - open.size()));
  EXPECT_TRUE(parsed.ok()) << "line " << parsed.errorLine << ": " << parsed.error;
  EXPECT_FALSE(parsed.events.empty());
}

}  // namespace
}  // namespace motovia
