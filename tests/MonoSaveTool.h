// The C# save tool of tests/data/nrbf built with mono's compiler: mono's own binary formatter,
// for the tests that check our save files against it. Built once per test suite; when mono is
// missing the tool says why and the tests skip.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace motovia {

// Runs a shell command and returns what it printed on its standard output.
inline std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    out.append(buffer.data(), n);
  *status = pclose(pipe);
  return out;
}

inline bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

class MonoSaveTool {
 public:
  // Builds SaveTool.exe in a fresh temporary folder.
  void Build() {
    if (!OnPath("mono") || !OnPath("mcs")) {
      missing = "mono or mcs is not installed (tools/install-deps.sh installs them)";
      return;
    }
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "motovia-mono-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    const std::string w = dir.string();
    const std::string f = (fs::path(MOTOVIA_TEST_DATA_DIR) / "nrbf").string();
    const std::string build =
        "mcs -target:library -out:'" + w + "/Motovia.Platform.dll' '" + f +
        "/Vector2.cs' && mcs -target:library -out:'" + w + "/Motovia.dll' -r:'" + w +
        "/Motovia.Platform.dll' '" + f + "/SaveData.cs' && mcs -out:'" + w + "/SaveTool.exe' -r:'" +
        w + "/Motovia.dll' -r:'" + w + "/Motovia.Platform.dll' '" + f + "/SaveTool.cs' 2>&1";
    int status = 0;
    const std::string output = RunCommand(build, &status);
    if (status != 0) buildError = output;
  }
  void Remove() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
    dir.clear();
  }
  bool ready() const { return missing.empty() && buildError.empty(); }

  // What mono's formatter reads from the file, as the tool prints it (with its errors).
  std::string Print(const std::filesystem::path& file, int* status) const {
    return RunCommand(
        "cd '" + dir.string() + "' && mono SaveTool.exe print '" + file.string() + "' 2>&1",
        status);
  }

  std::filesystem::path dir;
  std::string missing;     // why the tool cannot be built here
  std::string buildError;  // what the compiler said when it failed
};

}  // namespace motovia
