// The binary's command line: its verbs, and a clear line with exit status 2 for every bad
// setting, codebook or database, never an abort or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Books.h"

namespace codeservice_test {
namespace {

TEST(CodeServiceCommandLine, VersionAndHelp) {
  const Exit version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  // MOTOVIA_VERSION has to be a string literal, since the compiler joins it to its neighbours.
  EXPECT_EQ(version.out, "motovia-codeservice " MOTOVIA_VERSION "\n");
  for (const char* help : {"-h", "--help"}) {
    const Exit shown = RunTool({help});
    EXPECT_EQ(shown.status, 0) << help;
    EXPECT_NE(shown.out.find("usage: motovia-codeservice"), std::string::npos) << help;
    EXPECT_NE(shown.out.find("--allow-origin"), std::string::npos) << help;
  }
}

// Every case runs the real binary and is judged by its exit status and the first line of its error
// output. The import cases share one `book`, so the listing at the end can show that a refused
// import leaves nothing behind, even where its first entry was good.
TEST(CodeServiceCommandLine, BadSettingsCodebooksAndDatabasesExitTwoWithOneClearLine) {
  ScratchDir dir;
  const fs::path book = dir.path() / "codes.sqlite";
  const fs::path fifo = dir.path() / "fifo";
  // Nothing ever opens the other end of this FIFO, so a plain blocking open of it would wait
  // forever. ASSERT, because the cases below need it to exist.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  const fs::path text = dir.path() / "notes.txt";
  // A regular, writable file passes the checks on the path, so it is SQLite itself that has to
  // turn it down.
  WriteText(text, "these are not the codes you are looking for\n");
  // Writes the file as the table below is being built, so all of them exist before the first run.
  // The names must differ, or a later case would overwrite the file of an earlier one.
  const auto codebook = [&](const std::string& name, const std::string& json) {
    WriteText(dir.path() / name, json);
    return (dir.path() / name).string();
  };
  struct Case {
    std::vector<std::string> args;
    // Text that must appear somewhere in the first line of the error output.
    const char* said;
  };
  const Case cases[] = {
      {{"--port", "70000"}, "is not a port number"},
      {{"--port"}, "--port needs a value"},
      {{"--bogus", "1"}, "unknown option --bogus"},
      {{"--allow-origin", "https://x.org/page"}, "is not an origin"},
      {{"--head-timeout", "-1"}, "is not a time"},
      {{"--codes", "codes.json"}, "--codes is gone"},
      {{"--db", book.string(), "frobnicate"}, "unknown verb"},
      {{"--db", book.string(), "add", "ABC"}, "add takes 2 argument(s)"},
      {{"--db", book.string(), "add", "A.B", "5"}, "a code is 1 to 64 letters"},
      {{"--db", book.string(), "add", "ABC", "lots"}, "the reward is a number"},
      {{"--db", book.string(), "add", "ABC", "100001"}, "at most 100000"},
      // Databases that cannot be: a FIFO would hang an open, a folder or a device is no file,
      // a file SQLite can only read would lose every claim, and text is no database.
      {{"--db", fifo.string(), "list"}, "is not a regular file"},
      {{"--db", folder.string()}, "is not a regular file"},
      {{"--db", "/dev/null", "list"}, "is not a regular file"},
      {{"--db", "/proc/version", "list"}, "cannot write /proc/version"},
      {{"--db", text.string(), "list"}, "is not an SQLite codebook"},
      {{"--db", (dir.path() / "no" / "such.sqlite").string()}, "is not a folder"},
      {{"--db", "postgresql:///x?host=/nonexistent&connect_timeout=2", "list"},
       "cannot reach the PostgreSQL server"},
      // Codebooks to import.
      {{"--db", book.string(), "import", fifo.string()}, "is not a regular file"},
      {{"--db", book.string(), "import", folder.string()}, "is not a regular file"},
      {{"--db", book.string(), "import", (dir.path() / "missing.json").string()}, "cannot read"},
      {{"--db", book.string(), "import", codebook("a.json", "{ \"codes\": [ ")},
       "is not an object with a \"codes\" list"},
      {{"--db", book.string(), "import", codebook("b.json", R"({ "codes": {} })")},
       "is not an object with a \"codes\" list"},
      {{"--db", book.string(), "import",
        codebook("c.json", R"({ "codes": [ { "code": "A", "reward": 5, "used": "yes" } ] })")},
       "entry 1: \"used\" is true or false"},
      {{"--db", book.string(), "import",
        codebook("d.json", R"({ "codes": [ { "code": "A", "reward": "500" } ] })")},
       "entry 1 needs a number \"reward\""},
      {{"--db", book.string(), "import",
        codebook("e.json", R"({ "codes": [ { "code": "A", "reward": 5 }, { "code": 7 } ] })")},
       "entry 2 needs a text \"code\""},
      {{"--db", book.string(), "import",
        codebook("f.json",
                 R"({ "codes": [ { "code": "A", "reward": 5 }, { "code": "A", "reward": 6 } ] })")},
       "entry 2 repeats the code"},
      {{"--db", book.string(), "import",
        codebook("g.json", R"({ "codes": [ { "code": "A.1", "reward": 5 } ] })")},
       "entry 1: a code is 1 to 64 letters"},
      {{"--db", book.string(), "import",
        codebook("h.json", R"({ "codes": [ { "code": "A", "reward": -5 } ] })")},
       "above 0"},
  };
  // Copied to a vector so that a case can be added at run time.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Root writes any file its mode forbids, so there /proc/version above stands for it.
  if (geteuid() != 0) {
    const fs::path readOnly = dir.path() / "read-only.sqlite";
    // Listing a missing book creates it, which gives a valid codebook to take write permission
    // from. The refusal then comes from its mode and not from its content.
    ASSERT_EQ(RunTool({"--db", readOnly.string(), "list"}).status, 0);
    fs::permissions(readOnly, fs::perms::owner_read);
    // No verb here: the service itself must refuse to start on a codebook it cannot write.
    all.push_back({{"--db", readOnly.string()}, "cannot write"});
  }
  for (const Case& c : all) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const Exit exit = RunTool(c.args, 15);
    // Bad settings and files exit with 2, while a verb the book itself turns down, such as adding
    // a code twice, exits with 1 in the test below.
    EXPECT_EQ(exit.status, 2) << shown << "\n" << exit.err;
    EXPECT_TRUE(exit.err.starts_with("motovia-codeservice: ")) << shown << "\n" << exit.err;
    // Only the text before the first newline counts. With no newline, find gives npos and substr
    // takes the whole output.
    EXPECT_NE(exit.err.substr(0, exit.err.find('\n')).find(c.said), std::string::npos)
        << shown << "\n"
        << exit.err;
  }
  // None of the bad codebooks left a code behind.
  const Exit listed = RunTool({"--db", book.string(), "list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // In e.json the entry for A is good and only the second is bad, so an import that stored entries
  // as it read them would leave A here.
  EXPECT_EQ(listed.out, "");
}

using CodeServiceVerbs = BookTest;

// Runs one list of verbs against a single book of either kind. Every step is a new process, so
// what one step did reaches the next only through the database, and the order of the steps
// matters.
TEST_P(CodeServiceVerbs, AddListRetireAndImportTodaysCodebook) {
  const std::string db = NewBook();
  const fs::path file = scratch.path() / "codes.json";
  WriteText(file, R"({ "codes": [
    { "code": "ABC", "reward": 500, "used": false },
    { "code": "OLD", "reward": 250, "used": true },
    { "code": "NEW", "reward": 1000 } ] })");
  // Both output streams are compared whole, so a stray line or a missing newline fails the step.
  struct Step {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  };
  // The second import finds all three codes present and adds 0. The refused add leaves ABC at 500
  // instead of 5, and the list keeps the order of adding: the three imported codes, then X-1_b.
  // NEW shows as retired, although retiring marks it used as well.
  const Step steps[] = {
      {{"import", file.string()}, 0, "imported 3 new code(s) of 3\n", ""},
      {{"import", file.string()}, 0, "imported 0 new code(s) of 3\n", ""},
      {{"add", "X-1_b", "12.5"}, 0, "added X-1_b.12.5\n", ""},
      {{"add", "ABC", "5"}, 1, "", "motovia-codeservice: add: that code is in the book already\n"},
      {{"retire", "NEW"}, 0, "retired NEW\n", ""},
      {{"retire", "NONE"}, 1, "", "motovia-codeservice: retire: that code is not in the book\n"},
      {{"list"},
       0,
       "ABC\t500\tunused\nOLD\t250\tused\nNEW\t1000\tretired\nX-1_b\t12.5\tunused\n",
       ""},
  };
  for (const Step& step : steps) {
    std::vector<std::string> args = {"--db", db};
    args.insert(args.end(), step.args.begin(), step.args.end());
    const Exit exit = RunTool(args);
    // EXPECT lets the remaining steps run after a failure, so later mismatches may only follow
    // from the first one.
    EXPECT_EQ(exit.status, step.status) << step.args[0] << "\n" << exit.err;
    EXPECT_EQ(exit.out, step.out) << step.args[0];
    EXPECT_EQ(exit.err, step.err) << step.args[0];
  }
}

// Makes one instance per kind, with KindName supplying the readable suffix. BookTest::SetUp
// decides whether the PostgreSQL one runs, skips or fails.
INSTANTIATE_TEST_SUITE_P(Both, CodeServiceVerbs, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         KindName);

}  // namespace
}  // namespace codeservice_test
