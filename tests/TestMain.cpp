// Every test starts as a fresh program: the game's types are registered once, and each
// test's fixture resets the class-wide state (see EngineFixture.h).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "Scripts/Translate.h"
#include "app/RegisterGame.h"
#include "platform/core/TypeRegistry.h"
#include "tests/TestTypes.h"

namespace {

// The game binaries the tests start without --data-dir keep their save under
// $XDG_DATA_HOME and their settings under $XDG_CONFIG_HOME: each test program gets a
// directory of its own for both, so no test writes into the home of whoever runs them and
// two tests never share (and lock) one directory.
struct ScratchDataHome {
  ScratchDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "motovia-tests-XXXXXX");
    if (::mkdtemp(pattern.data())) {
      path = pattern;
      ::setenv("XDG_DATA_HOME", path.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    }
  }
  ~ScratchDataHome() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

int main(int argc, char** argv) {
  const ScratchDataHome dataHome;
  motovia::RegisterGame();
  // Tests run on scenes folders of their own, and all of them speak the game's languages.
  motovia::Translate::folder = MOTOVIA_SCENES_DIR "/lang";
  motovia::TypeRegistry::AddRegistrar(&motovia::RegisterTestTypes);
  motovia::TypeRegistry::Global();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Read by the leak checker of sanitizer builds; ignored elsewhere.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\n"
         "leak:libglapi\n";
}

// Read by sanitizer builds before ASAN_OPTIONS, which can still override it. The runtime's
// watch on dynamic thread-local storage takes a heap block that merely lies at a certain
// offset in its page for an old C library's header, and the leak check at exit then reads
// through it and dies after every test has passed; which test it hits moves with the heap's
// layout. Without the watch the drivers' thread-local blocks go unscanned, and their leaks
// are suppressed above.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
