// The data directory, atomic writes and the preference store, on real files in a fresh
// temporary directory per test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/DataDirectoryLock.h"
#include "platform/storage/PreferenceStore.h"
#include "tests/EngineFixture.h"

namespace motovia {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no set order, so the names are sorted before a test compares them with a
// literal list. Hidden files are listed too, which is how a leftover temporary file would show up.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// An engine so that log lines can be read back, and a directory of our own.
class StorageTest : public EngineTest {
 protected:
  StorageTest() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // buffer that ends in them. It returns a pointer into that same buffer, and dir takes its copy
    // before pattern goes out of scope.
    std::string pattern = (fs::temp_directory_path() / "motovia-storage-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~StorageTest() override { fs::remove_all(dir); }
  fs::path dir;
};

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may stop being valid
  // once setenv or unsetenv runs. The name is kept as a bare pointer, so it must outlive this
  // object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // An empty optional means the variable did not exist before, which is different from one set to
  // an empty string: the first is unset again, the second is set back to "".
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(StorageTest, DefaultDataDirectoryFollowsTheDesktopConventions) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An empty or a relative XDG_DATA_HOME counts as unset, so the last two cases fall back to the
  // path under HOME just as the unset one does.
  const Case cases[] = {
      {"/xdg", "/home/rider", "/xdg/motovia"},
      {nullptr, "/home/rider", "/home/rider/.local/share/motovia"},
      {"", "/home/rider", "/home/rider/.local/share/motovia"},
      {"relative/xdg", "/home/rider", "/home/rider/.local/share/motovia"},
  };
  for (const Case& c : cases) {
    // Both variables go back to their old values at the end of every pass, so no case sees the
    // setting of the one before it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataDirectory::DefaultPath(), fs::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  // With neither variable set the place depends on the machine, so only the last path component
  // and the absoluteness are checked.
  EXPECT_EQ(DataDirectory::DefaultPath().filename(), "motovia");
  EXPECT_TRUE(DataDirectory::DefaultPath().is_absolute());
}

TEST_F(StorageTest, OpenCreatesTheDirectoryOrSaysWhyNot) {
  const DataDirectory nested = DataDirectory::Open(dir / "a" / "b");
  EXPECT_TRUE(nested.ok());
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));

  // The unnamed stream is destroyed at the end of the statement, so the file is closed and on disk
  // before Open finds it where a directory should be.
  std::ofstream(dir / "plain") << "x";
  const DataDirectory blocked = DataDirectory::Open(dir / "plain");
  EXPECT_FALSE(blocked.ok());
  EXPECT_TRUE(LogHas("plain cannot be used"));
  // An object whose Open failed can still be called: writes return false and reads return nothing.
  EXPECT_FALSE(blocked.WriteFileAtomically("save.dat", "x"));
  EXPECT_FALSE(blocked.ReadFile("save.dat"));
}

TEST_F(StorageTest, NamesThatCouldLeaveTheDirectoryAreRefused) {
  const DataDirectory data = DataDirectory::Open(dir / "data");
  // The name with a zero byte needs its explicit length of 3, since a plain literal would end at
  // "a". The name "a..b" is refused as well, although it names no parent directory: two dots in a
  // row are enough.
  const std::string_view names[] = {"",         ".",         "..",   "../escape",
                                    "sub/file", "sub\\file", "a..b", std::string_view("a\0b", 3)};
  for (std::string_view name : names) {
    EXPECT_FALSE(DataDirectory::IsValidName(name)) << name;
    EXPECT_FALSE(data.WriteFileAtomically(name, "x")) << name;
    EXPECT_FALSE(data.ReadFile(name)) << name;
  }
  EXPECT_TRUE(LogHas("not a plain file name"));
  // Had "../escape" been accepted, a second entry would stand beside "data" here. The next line
  // shows that nothing was written inside it either.
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"data"});
  EXPECT_TRUE(Listing(dir / "data").empty());
  // A leading dot alone does not make a name invalid.
  EXPECT_TRUE(DataDirectory::IsValidName(".hidden.save"));
}

TEST_F(StorageTest, WritesReplaceTheWholeFileAndLeaveNothingElse) {
  const DataDirectory data = DataDirectory::Open(dir);
  EXPECT_FALSE(data.ReadFile("save.dat"));  // missing is quiet
  EXPECT_TRUE(engine->logLines().empty());

  // The 22 counts the whole literal: three unprintable bytes and the 19 characters after them.
  // Without it the string would be empty, ending at the leading zero byte.
  const std::string binary("\0\x01\xff long first version", 22);
  ASSERT_TRUE(data.WriteFileAtomically("save.dat", binary));
  EXPECT_EQ(data.ReadFile("save.dat"), binary);
  ASSERT_TRUE(data.WriteFileAtomically("save.dat", "short"));
  // The second content is 5 bytes against 22 before, so a write that only overwrote the start of
  // the file would leave a tail and fail here.
  EXPECT_EQ(data.ReadFile("save.dat"), "short");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"save.dat"});

  EXPECT_TRUE(data.DeleteFile("save.dat"));
  EXPECT_TRUE(data.DeleteFile("save.dat"));  // already gone is fine
  EXPECT_TRUE(Listing(dir).empty());
}

TEST_F(StorageTest, AFailedWriteKeepsTheOldContentAndLeavesNoTemporaryFile) {
  // A directory where the file should go makes the final rename fail after the write.
  fs::create_directories(dir / "target" / "inside");
  // A directory that is not empty cannot be replaced by renaming a file over it, so "inside" keeps
  // the target in place. The error text has to name the path concerned.
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir / "target", "bytes", &error));
  EXPECT_NE(error.find("target"), std::string::npos) << error;
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"target"});
  EXPECT_EQ(Listing(dir / "target"), std::vector<std::string>{"inside"});

  // Here the parent directory does not exist, so there is nowhere to put even a temporary file.
  EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "file", "bytes", &error));
  EXPECT_FALSE(ReadWholeFile(dir / "target", &error));
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
}

// Only regular files are read or replaced, reads are bounded, and neither ever waits: a FIFO
// with no writer, a device or a directory in a file's place is refused with what it is.
TEST_F(StorageTest, OnlyRegularFilesOfBoundedSizeAreReadOrReplaced) {
  // Opening a FIFO for reading normally blocks until a writer comes, so code that opened it the
  // ordinary way would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
  // Writes go at a link, never at the device itself, so a fault here cannot harm it.
  fs::create_symlink("/dev/null", dir / "link-to-null");
  struct Case {
    const char* name;
    std::uintmax_t maxBytes;
    const char* readError;   // empty: the read gives the file's bytes
    const char* writeError;  // empty: the write replaces the file
  };
  // The limit is inclusive: the 10 bytes of "small" are refused at 9 and read at 10. It binds only
  // the read, so the write succeeds in both cases. "missing" cannot be read but can be written,
  // which creates it.
  const Case cases[] = {
      {"small", 9, "holds more than 9 bytes", ""},
      {"small", 10, "", ""},
      {"missing", kNoSizeLimit, "No such file", ""},
      {"fifo", kNoSizeLimit, "is a FIFO, not a regular file", "it is a FIFO, not a regular file"},
      {"link-to-fifo", kNoSizeLimit, "is a FIFO", "it is a FIFO"},
      {"folder", kNoSizeLimit, "is a directory", "it is a directory"},
      {"link-to-null", kNoSizeLimit, "is a character device", "it is a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for every case, because a successful write in the case before has left "new" in
    // it.
    std::ofstream(dir / "small", std::ios::binary | std::ios::trunc) << "0123456789";
    std::string error;
    const auto bytes = ReadWholeFile(dir / c.name, &error, c.maxBytes);
    if (*c.readError) {
      EXPECT_FALSE(bytes);
      EXPECT_NE(error.find(c.readError), std::string::npos) << error;
    } else {
      EXPECT_EQ(bytes, "0123456789");
    }
    // Cleared so that the text checked below can only come from the write, not from the read
    // before it.
    error.clear();
    const bool written = WriteFileAtomically(dir / c.name, "new", &error);
    EXPECT_EQ(written, !*c.writeError) << error;
    if (*c.writeError) {
      EXPECT_NE(error.find(c.writeError), std::string::npos) << error;
    }
  }
  // The links and the FIFO must still be what they were: a rename over the name would have put a
  // regular file in their place.
  EXPECT_TRUE(fs::is_symlink(dir / "link-to-null"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"fifo", "folder", "link-to-fifo",
                                                    "link-to-null", "missing", "small"}));
}

// A run killed mid-write leaves its temporary file; the next opening of the directory
// removes those of the game's own files, and nothing else.
TEST_F(StorageTest, OpeningTheDirectoryRemovesTemporaryFilesLeftByAKilledWrite) {
  // A leftover is recognised by a dot, the name of one of the game's own files, another dot and
  // exactly six letters or digits. The names in the next list each break one part of that pattern.
  const std::vector<std::string> stale = {".gamesave.save.a1B2c3", ".gamesave.save.bak.ZZZZZZ",
                                          ".preferences.txt.000000"};
  const std::vector<std::string> kept = {".gamesave.save.abc",     // not six characters
                                         ".gamesave.save.abc-12",  // not mkstemp's
                                         ".other.txt.a1B2c3",      // not one of the game's files
                                         "gamesave.save.a1B2c3",   // not hidden
                                         ".preferences.txt.a1B2c3x"};  // one character too many
  for (const std::string& name : stale) std::ofstream(dir / name) << "half a save";
  for (const std::string& name : kept) std::ofstream(dir / name) << "someone else's";
  fs::create_directories(dir / ".gamesave.save.dir123");  // a directory is left alone

  // Opening the directory is what does the cleaning, so the files have to be in place before this
  // line.
  ASSERT_TRUE(DataDirectory::Open(dir).ok());
  std::vector<std::string> expected = kept;
  expected.push_back(".gamesave.save.dir123");
  // Listing returns sorted names, and the directory was appended at the end, so the expected list
  // needs the same order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(dir), expected);
  ASSERT_EQ(engine->logLines().size(), 1u);
  EXPECT_NE(engine->logLines().back().find("Removed 3 temporary files"), std::string::npos);
}

// The failures a player can act on are told apart from the rest.
TEST(WriteFailures, EachErrorFallsUnderTheKindThePlayerCanActOn) {
  const struct {
    int error;
    WriteFailure kind;
  } cases[] = {
      {0, WriteFailure::kNone},         {ENOSPC, WriteFailure::kNoRoom},
      {EDQUOT, WriteFailure::kNoRoom},  {EFBIG, WriteFailure::kNoRoom},
      {EROFS, WriteFailure::kReadOnly}, {EACCES, WriteFailure::kReadOnly},
      {EPERM, WriteFailure::kReadOnly}, {EIO, WriteFailure::kOther},
      {EISDIR, WriteFailure::kOther},   {ENOENT, WriteFailure::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteFailureOf(c.error), c.kind) << std::strerror(c.error);
}

// One holder at a time: a second try, even from the same program, finds the directory in
// use until the first lets go; the lock file stays behind, empty.
TEST_F(StorageTest, TheDataDirectoryHasOneHolderAtATime) {
  std::optional<DataDirectoryLock> first = DataDirectoryLock::Take(dir / "new");
  ASSERT_EQ(first->state(), DataDirectoryLock::State::kHeld) << first->failure();
  EXPECT_TRUE(fs::is_directory(dir / "new")) << "made when missing";
  EXPECT_EQ(DataDirectoryLock::Take(dir / "new").state(), DataDirectoryLock::State::kInUse);
  DataDirectoryLock moved = std::move(*first);
  first.reset();
  EXPECT_EQ(DataDirectoryLock::Take(dir / "new").state(), DataDirectoryLock::State::kInUse)
      << "a lock moved is still held";
  moved = DataDirectoryLock();
  EXPECT_EQ(DataDirectoryLock::Take(dir / "new").state(), DataDirectoryLock::State::kHeld);
  EXPECT_EQ(Listing(dir / "new"), std::vector<std::string>{"motovia.lock"});
  EXPECT_EQ(fs::file_size(dir / "new" / "motovia.lock"), 0u);

  // Something else in the lock file's place is never opened as one.
  ASSERT_EQ(::mkfifo((dir / "motovia.lock").c_str(), 0600), 0);
  const DataDirectoryLock none = DataDirectoryLock::Take(dir);
  EXPECT_EQ(none.state(), DataDirectoryLock::State::kNotLocked);
  EXPECT_NE(none.failure().find("not a regular file"), std::string::npos) << none.failure();
}

// Opened read-only, the directory of another copy is read as it is: its temporary files are
// that copy's saves in progress, and nothing may be written or removed.
TEST_F(StorageTest, ADirectoryOpenedReadOnlyIsReadAndNeverChanged) {
  std::ofstream(dir / ".gamesave.save.a1B2c3") << "another copy's save, half written";
  std::ofstream(dir / "save.dat") << "kept";
  const DataDirectory data = DataDirectory::Open(dir, DataDirectory::Access::kReadOnly);
  ASSERT_TRUE(data.ok());
  EXPECT_FALSE(data.writable());
  EXPECT_EQ(data.ReadFile("save.dat"), "kept");
  std::string error;
  WriteFailure failure = WriteFailure::kNone;
  EXPECT_FALSE(data.WriteFileAtomically("save.dat", "new", &error, &failure));
  EXPECT_EQ(failure, WriteFailure::kInUse);
  EXPECT_NE(error.find("in use by another copy of the game"), std::string::npos) << error;
  EXPECT_FALSE(data.DeleteFile("save.dat"));
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{".gamesave.save.a1B2c3", "save.dat"}));
  EXPECT_FALSE(DataDirectory::Open(dir / "missing", DataDirectory::Access::kReadOnly).ok());
  EXPECT_FALSE(fs::exists(dir / "missing")) << "not made either";
}

// A preference file full of junk costs a bounded read and two log lines, whatever it holds.
TEST_F(StorageTest, AJunkPreferenceFileIsBoundedInReadAndInLogLines) {
  const DataDirectory data = DataDirectory::Open(dir);
  std::string junk = "int 1 kept\n";
  for (int i = 0; i < 50000; ++i) junk += "junk " + std::to_string(i) + "\n";
  ASSERT_TRUE(data.WriteFileAtomically("preferences.txt", junk));
  const PreferenceStore bad(data);
  EXPECT_EQ(bad.GetInt("kept"), 1);
  ASSERT_EQ(engine->logLines().size(), 2u);
  EXPECT_NE(engine->logLines()[0].find("line 2: "), std::string::npos);
  EXPECT_NE(engine->logLines()[1].find("49999 more bad lines ignored"), std::string::npos)
      << engine->logLines()[1];

  // The junk so far is 538,901 bytes, so this resize pads it with # to one byte over the limit of
  // 1,048,576. The file is then refused as a whole: even "kept" on its first line is not read.
  junk.resize(PreferenceStore::kMaxBytes + 1, '#');
  ASSERT_TRUE(data.WriteFileAtomically("preferences.txt", junk));
  const PreferenceStore huge(data);
  EXPECT_FALSE(huge.HasKey("kept"));
  ASSERT_EQ(engine->logLines().size(), 3u);
  EXPECT_NE(engine->logLines()[2].find("holds more than 1048576 bytes"), std::string::npos)
      << engine->logLines()[2];
}

TEST_F(StorageTest, PreferencesSurviveASaveAndALoadExactly) {
  const DataDirectory data = DataDirectory::Open(dir);
  PreferenceStore prefs(data);
  prefs.SetInt("bikeSelected", 3);
  prefs.SetInt("min", INT_MIN);
  prefs.SetInt("max", INT_MAX);
  // 0.1 has no exact binary form and FLT_TRUE_MIN is the smallest positive float, below the normal
  // range. Both are compared for exact equality later, so the text form must keep enough digits to
  // give back the same bits.
  prefs.SetFloat("sfxVolume", 0.1f);
  prefs.SetFloat("tiny", FLT_TRUE_MIN);
  prefs.SetFloat("negative", -1234.5678f);
  prefs.SetInt("key with spaces", 1);
  // The file holds one entry a line with % codes in the keys, so a key with a percent sign, a line
  // feed and a carriage return survives only if all three are encoded on saving.
  prefs.SetInt("100% done\nnext line\r", 2);
  prefs.SetInt("", 4);
  prefs.SetInt("deleted", 5);
  prefs.DeleteKey("deleted");
  // Deleting a key that is not there is allowed and must not spoil the save.
  prefs.DeleteKey("never there");
  ASSERT_TRUE(prefs.Save());

  const PreferenceStore again(data);
  EXPECT_EQ(again.GetInt("bikeSelected"), 3);
  EXPECT_EQ(again.GetInt("min"), INT_MIN);
  EXPECT_EQ(again.GetInt("max"), INT_MAX);
  EXPECT_EQ(again.GetFloat("sfxVolume"), 0.1f);
  EXPECT_EQ(again.GetFloat("tiny"), FLT_TRUE_MIN);
  EXPECT_EQ(again.GetFloat("negative"), -1234.5678f);
  EXPECT_EQ(again.GetInt("key with spaces"), 1);
  EXPECT_EQ(again.GetInt("100% done\nnext line\r"), 2);
  EXPECT_EQ(again.GetInt(""), 4);
  EXPECT_FALSE(again.HasKey("deleted"));
  // A clean log shows that the loader took every saved line as well formed, the empty key
  // included.
  EXPECT_TRUE(engine->logLines().empty());

  // A key of the other kind reads as the default, as a missing one does.
  EXPECT_EQ(again.GetFloat("bikeSelected", 7.5f), 7.5f);
  EXPECT_EQ(again.GetInt("sfxVolume", -1), -1);
  EXPECT_EQ(again.GetInt("missing", 9), 9);

  prefs.DeleteAll();
  // Saving an emptied store still leaves the file in place, as the listing below shows, but with
  // none of the old keys in it.
  ASSERT_TRUE(prefs.Save());
  EXPECT_FALSE(PreferenceStore(data).HasKey("bikeSelected"));
  EXPECT_EQ(Listing(dir), std::vector<std::string>{std::string(PreferenceStore::kDefaultFileName)});
}

TEST_F(StorageTest, DamagedPreferenceLinesCostOnlyThemselves) {
  struct Case {
    std::string line;
    std::string reason;
  };
  // The reasons differ by where the line breaks down: too few parts, a number that does not fit an
  // int or has trailing characters, an unknown kind, or a bad code in the key. The last line needs
  // its length of 11 because it starts with a zero byte.
  const Case cases[] = {
      {"int", "expected"},
      {"int 5", "expected"},
      {"int five lives", "not a whole number"},
      {"int 99999999999 lives", "not a whole number"},
      {"int 5x lives", "not a whole number"},
      {"float 1.5.2 volume", "not a number"},
      {"float  volume", "not a number"},
      {"string 1 name", "unknown kind"},
      {"int 1 bad%zzcode", "bad % code"},
      {std::string("\0\xff\xfe garbage", 11), "expected"},
  };
  const DataDirectory data = DataDirectory::Open(dir);
  for (const Case& c : cases) {
    // A marker, so that a load that logs nothing leaves "--" as the last line and fails, instead
    // of passing on the message of the case before.
    engine->Log("--");
    ASSERT_TRUE(data.WriteFileAtomically(
        "preferences.txt", "# header\nint 1 before\r\n" + c.line + "\nfloat 2 after"));
    const PreferenceStore prefs(data);
    EXPECT_EQ(prefs.GetInt("before"), 1) << c.line;
    EXPECT_EQ(prefs.GetFloat("after"), 2.0f) << c.line;
    const std::string& logged = engine->logLines().back();
    EXPECT_NE(logged.find("preferences.txt line 3: "), std::string::npos) << logged;
    EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
  }
}

}  // namespace
}  // namespace motovia
