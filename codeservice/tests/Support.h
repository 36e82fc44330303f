// What the service's tests share: a scratch folder, a PostgreSQL server of the test's own,
// the service binary run as a child, and a bare HTTP/1.1 exchange over a socket, so a test
// can send exactly the bytes an abusive client would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace codeservice_test {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteText(const fs::path& file, const std::string& text);
std::string ReadText(const fs::path& file);

// A throwaway PostgreSQL cluster listening only on a Unix socket in its own folder. As root
// (as in CI) it runs as "nobody", since the server refuses to run as root.
class PostgresServer {
 public:
  PostgresServer();
  ~PostgresServer();
  // Empty when the server binaries are missing or the server did not come up; `why` says.
  const std::string& uri() const { return uri_; }
  const std::string& why() const { return why_; }
  // No server binaries on this machine (as opposed to a server that failed to start).
  bool absent() const { return absent_; }
  // A fresh database on this server, for a test that wants a book of its own.
  std::string NewDatabase(const std::string& name);

 private:
  ScratchDir dir_;
  pid_t pid_ = -1;
  std::string uri_;
  std::string why_;
  bool absent_ = false;
};

struct Exit {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs the service binary to its end (a verb, or a serving run that must refuse to start).
Exit RunTool(const std::vector<std::string>& args, double timeoutSeconds = 20);

// The service, serving on a free port of 127.0.0.1 until the object goes.
class Service {
 public:
  explicit Service(const std::string& db, std::vector<std::string> extra = {});
  ~Service();
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // SIGTERM, then the exit status and everything the service wrote.
  Exit Stop();
  // SIGTERM alone; Stop() collects the end without a second one.
  void Terminate();
  bool Running();
  void Kill();

 private:
  pid_t pid_ = -1;
  // A service already told to stop is only waited for: a second SIGTERM may reach it after
  // it has finished with the first and let the default action end it.
  bool terminated_ = false;
  int port_ = 0;
  ScratchDir logs_;
};

struct Response {
  int status = 0;  // 0: no answer before the connection closed or the time ran out
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool closed = false;  // the service closed the connection after the answer
};

// Sends `raw` and reads one answer.
Response Exchange(int port, const std::string& raw, double timeoutSeconds = 5,
                  const char* from = "127.0.0.1");
// Sends `raw` on an open connection and reads one answer from it.
Response ExchangeOn(int fd, const std::string& raw, double timeoutSeconds = 5);
Response Get(int port, const std::string& target, const std::string& extraHeaders = "",
             double timeoutSeconds = 5);

// A socket connected to the service from `from` (any 127.x.y.z is this host); -1 when refused.
int Connect(int port, const char* from = "127.0.0.1");
// Whether the service closes `fd` (reads return 0 or an error) within the time.
bool ClosedWithin(int fd, double seconds);

}  // namespace codeservice_test
