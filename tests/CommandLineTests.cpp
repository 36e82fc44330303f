// The command line's manners: -h and --help, --version, a help that fits a terminal, and the
// manual page made from the same table, holding every flag the help lists.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

namespace motovia {
namespace {

// The long name of the flag a help line shows ("  -h, --help ...", "      --scene NAME ..."),
// empty for any other line.
std::string FlagOfHelpLine(const std::string& line) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos || (at != 2 && at != 6)) return "";
  if (line.compare(at, 4, "-h, ") == 0) at += 4;
  if (line.compare(at, 2, "--") != 0) return "";
  return line.substr(at, line.find(' ', at) - at);
}

std::vector<std::string> HelpFlags() {
  std::vector<std::string> flags;
  std::istringstream help(CommandLineHelp());
  for (std::string line; std::getline(help, line) && !line.starts_with("Exit status");)
    if (std::string flag = FlagOfHelpLine(line); !flag.empty()) flags.push_back(flag);
  return flags;
}

TEST(CommandLineManners, HelpAndVersionAreAskedForAsUsersExpect) {
  struct Case {
    std::string args;
    bool help, version;
  };
  const Case cases[] = {
      {"-h", true, false},
      {"--help", true, false},
      {"--version", false, true},
      {"--headless -h --version", true, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::istringstream words(c.args);
    for (std::string w; words >> w;) args.push_back(w);
    const CommandLineResult r = ParseCommandLine(args);
    ASSERT_TRUE(r.ok()) << c.args << ": " << r.error;
    EXPECT_EQ(r.options.help, c.help) << c.args;
    EXPECT_EQ(r.options.version, c.version) << c.args;
  }
  EXPECT_TRUE(VersionText().starts_with("motovia ")) << VersionText();
}

TEST(CommandLineManners, TheHelpFitsATerminalAndTheManualPageHasEveryFlag) {
  std::istringstream help(CommandLineHelp());
  for (std::string line; std::getline(help, line);) EXPECT_LE(line.size(), 80u) << line;

  const std::vector<std::string> flags = HelpFlags();
  ASSERT_GT(flags.size(), 20u);
  EXPECT_EQ(flags.front(), "--help");
  const std::string page = CommandLineManPage();
  for (const std::string& flag : flags) {
    std::string roff;
    for (char c : flag) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find("\\fB" + roff + "\\fR"), std::string::npos) << flag;
  }
  EXPECT_NE(page.find(".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR"), std::string::npos);
  // A flag named in running text is written with minus signs too, so it can be copied.
  EXPECT_EQ(page.find("--"), std::string::npos) << page.substr(page.find("--") - 40, 80);
  for (const char* section :
       {".TH MOTOVIA 6 ", ".SH NAME\nmotovia \\- ", ".SH SYNOPSIS", ".SH OPTIONS",
        ".SH EXIT STATUS", ".SH ENVIRONMENT\n.TP\n.B MOTOVIA_DATA_DIR", ".SH FILES"})
    EXPECT_NE(page.find(section), std::string::npos) << section;
}

TEST(CommandLineManners, TheBinaryAnswersHelpAndVersionOnStandardOutput) {
  struct Case {
    const char* args;
    const char* begins;
  };
  for (const Case& c : {Case{"-h", "Usage: motovia [OPTION]..."}, Case{"--help", "Usage: "},
                        Case{"--version", "motovia "}}) {
    const std::string command = "'" MOTOVIA_RUNNER "' " + std::string(c.args) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.args;
    EXPECT_TRUE(out.starts_with(c.begins)) << c.args << ": " << out.substr(0, 200);
  }
}

}  // namespace
}  // namespace motovia
