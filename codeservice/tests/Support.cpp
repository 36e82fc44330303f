/*
 * Runs the programs the tests need as child processes and talks to the service over plain sockets.
 * Spawn starts a child with its output going to files, and WaitFor collects its exit status;
 * RunTool, Service and PostgresServer are built on these two and read the files back for results
 * and error texts. Service learns its port from the child's first output line, and the tests pass
 * that port to Get, Exchange or Connect. A child's pid may be signalled only until it has been
 * waited for, so the code clears pid_ once a service is gone.
 */
#include "Support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace codeservice_test {

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Waits for the child; -1 when it is still running after `seconds`.
int WaitFor(pid_t pid, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    int status = 0;
    // Looks at the child before the clock, so a wait of 0 seconds is a single check whether it has
    // ended.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Death by signal is reported as shells do it, 128 plus the number: SIGKILL, 9, gives 137. The
    // child is reaped here, and its pid may be reused from now on.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0 || Clock::now() > end) return -1;
    Sleep(0.01);
  }
}

// Starts `args` with stdout and stderr in the named files; `user` drops to that account.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
            const passwd* user = nullptr) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The files are opened before the change of user, who might not be allowed to create them.
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = open("/dev/null", O_RDONLY);
  dup2(o, STDOUT_FILENO);
  dup2(e, STDERR_FILENO);
  dup2(in, STDIN_FILENO);
  // The group goes first: once the user is no longer root, setgid would be refused.
  if (user && (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(126);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
  // the parent, which would otherwise run or be written twice.
  _exit(127);
}

// PostgreSQL refuses to run as root, so under root its programs run as "nobody"; otherwise null,
// which means no change of user.
const passwd* Unprivileged() { return geteuid() == 0 ? getpwnam("nobody") : nullptr; }

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp writes the final name over the X's. If it fails, path_ stays empty and the destructor
  // removes nothing.
  std::string pattern = (fs::temp_directory_path() / "codeservice-test-XXXXXX").string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports failure instead of throwing out of a destructor.
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---------------------------------------------------------------- PostgreSQL

PostgresServer::PostgresServer() {
  const fs::path bin = MOTOVIA_PG_BIN_DIR;
  // Missing binaries also set absent_; the failures further down set only why_, so the two can be
  // told apart.
  if (!fs::exists(bin / "initdb") || !fs::exists(bin / "postgres")) {
    why_ = "the PostgreSQL server binaries are not in " + bin.string() +
           " (Debian's postgresql package puts them there)";
    absent_ = true;
    return;
  }
  const passwd* user = Unprivileged();
  // mkdtemp makes the folder accessible to its owner alone, so the server's user has to own it.
  if (user && chown(dir_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
    why_ = "cannot hand the scratch folder to nobody";
    return;
  }
  const fs::path data = dir_.path() / "data";
  const pid_t init = Spawn({(bin / "initdb").string(), "-D", data.string(), "-U", "postgres", "-A",
                            "trust", "-E", "UTF8", "--no-sync", "--no-instructions"},
                           dir_.path() / "initdb.out", dir_.path() / "initdb.err", user);
  if (WaitFor(init, 60) != 0) {
    why_ = "initdb failed: " + ReadText(dir_.path() / "initdb.err");
    return;
  }
  // Only a Unix socket in the scratch folder: no port to collide with anything on the host.
  pid_ = Spawn({(bin / "postgres").string(), "-D", data.string(), "-k", dir_.path().string(), "-c",
                "listen_addresses=", "-F", "-p", "5432", "-c", "max_connections=60"},
               dir_.path() / "server.out", dir_.path() / "server.err", user);
  // A host that is a path means a socket in that folder; the port number is only part of the
  // socket's file name.
  const std::string uri =
      "postgresql:///postgres?host=" + dir_.path().string() + "&port=5432&user=postgres";
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (PQping(uri.c_str()) != PQPING_OK) {
    // A server that has already exited ends the wait at once instead of after 30 seconds.
    if (Clock::now() > end || WaitFor(pid_, 0) >= 0) {
      why_ = "the PostgreSQL server did not start: " + ReadText(dir_.path() / "server.err");
      return;
    }
    Sleep(0.02);
  }
  // Set last, so a non-empty uri_ means the server has answered.
  uri_ = uri;
}

PostgresServer::~PostgresServer() {
  if (pid_ > 0) {
    // SIGQUIT is PostgreSQL's immediate shutdown. It skips the orderly write-out, which doesn't
    // matter for data about to be deleted.
    kill(pid_, SIGQUIT);
    if (WaitFor(pid_, 10) < 0) {
      kill(pid_, SIGKILL);
      WaitFor(pid_, 10);
    }
  }
}

std::string PostgresServer::NewDatabase(const std::string& name) {
  PGconn* connection = PQconnectdb(uri_.c_str());
  // The name goes unquoted into the SQL and unchanged into the URI, so it must be a plain
  // lower-case identifier: "Abc" would create "abc" but connect to "Abc".
  PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
  PQclear(result);
  PQfinish(connection);
  return "postgresql:///" + name + "?host=" + dir_.path().string() + "&port=5432&user=postgres";
}

// ---------------------------------------------------------------- the binary

Exit RunTool(const std::vector<std::string>& args, double timeoutSeconds) {
  ScratchDir dir;
  std::vector<std::string> argv = {MOTOVIA_CODESERVICE};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, dir.path() / "out", dir.path() / "err");
  Exit exit;
  exit.status = WaitFor(pid, timeoutSeconds);
  // On a timeout the status stays -1 and the output written so far is still returned.
  if (exit.status < 0) {
    kill(pid, SIGKILL);
    WaitFor(pid, 10);
  }
  exit.out = ReadText(dir.path() / "out");
  exit.err = ReadText(dir.path() / "err");
  return exit;
}

// Port 0 lets the kernel choose a free port. The constructor returns once the child has printed
// it, has exited, or 20 seconds have passed, so callers check port() before going on.
Service::Service(const std::string& db, std::vector<std::string> extra) {
  std::vector<std::string> argv = {MOTOVIA_CODESERVICE, "--db",   db, "--host",
                                   "127.0.0.1",         "--port", "0"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  pid_ = Spawn(argv, logs_.path() / "out", logs_.path() / "err");
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    const std::string out = ReadText(logs_.path() / "out");
    if (std::sscanf(out.c_str(), "listening on 127.0.0.1:%d", &port_) == 1) return;
    if (WaitFor(pid_, 0) >= 0) {
      // WaitFor has reaped the child; the destructor must not signal that pid.
      pid_ = -1;
      return;
    }
    Sleep(0.01);
  }
}

Service::~Service() {
  if (pid_ > 0) Kill();
}

Exit Service::Stop() {
  Exit exit;
  if (pid_ > 0) {
    // After Terminate the signal is already on its way and isn't sent twice.
    if (!terminated_) kill(pid_, SIGTERM);
    exit.status = WaitFor(pid_, 30);
    if (exit.status < 0) Kill();
    pid_ = -1;
  }
  exit.out = ReadText(logs_.path() / "out");
  exit.err = ReadText(logs_.path() / "err");
  return exit;
}

void Service::Terminate() {
  if (pid_ > 0) kill(pid_, SIGTERM);
  terminated_ = true;
}

bool Service::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // Zero from waitpid means still running. Otherwise this call has reaped the child, so pid_ is
  // cleared.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  pid_ = -1;
  return false;
}

void Service::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  WaitFor(pid_, 10);
  pid_ = -1;
}

// ---------------------------------------------------------------- HTTP

int Connect(int port, const char* from) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding before connecting sets the address the service sees; source port 0 lets the kernel
  // pick one.
  sockaddr_in source{};
  source.sin_family = AF_INET;
  inet_pton(AF_INET, from, &source.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
    close(fd);
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ClosedWithin(int fd, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    // At least 1 ms, because a negative timeout would make poll wait forever.
    if (poll(&p, 1, std::max(1, left)) <= 0) continue;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    // Data that arrives is read and dropped. An orderly close (0) and a reset (below 0) both count
    // as closed.
    if (got <= 0) return true;
  }
  return false;
}

Response Exchange(int port, const std::string& raw, double timeoutSeconds, const char* from) {
  const int fd = Connect(port, from);
  if (fd < 0) return {};
  Response response = ExchangeOn(fd, raw, timeoutSeconds);
  close(fd);
  return response;
}

// Leaves the socket open for the caller, who may send another request on it or wait for it to
// close.
Response ExchangeOn(int fd, const std::string& raw, double timeoutSeconds) {
  Response response;
  send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  const auto end = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  std::string text;
  size_t headEnd = std::string::npos;
  size_t length = 0;
  char buffer[4096];
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Short waits of 20 ms keep the deadline checked even when nothing arrives.
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    if (headEnd == std::string::npos && (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
      std::istringstream head(text.substr(0, headEnd));
      std::string line;
      std::getline(head, line);
      std::sscanf(line.c_str(), "HTTP/1.%*d %d", &response.status);
      while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Header names ignore case, so they are stored in lower case, the form the tests look them
        // up in.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        response.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      }
      // Without a Content-Length this is 0 and the body counts as empty.
      length = std::strtoul(response.headers["content-length"].c_str(), nullptr, 10);
    }
    // The 4 is the blank line's "\r\n\r\n": a 100-byte head with the 7-byte body "ABC.500" is
    // complete at 111 bytes. Waiting for the connection to close instead would hang on keep-alive.
    if (headEnd != std::string::npos && text.size() >= headEnd + 4 + length) break;
  }
  if (headEnd == std::string::npos) {
    response.status = 0;
  } else {
    response.body = text.substr(headEnd + 4, length);
    // Taken from the header, not from the socket; ClosedWithin checks the socket itself.
    response.closed = response.headers["connection"] == "close";
  }
  return response;
}

// Each extra header must end in "\r\n", since the blank line that ends the head follows directly.
Response Get(int port, const std::string& target, const std::string& extraHeaders,
             double timeoutSeconds) {
  return Exchange(port,
                  "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                      extraHeaders + "\r\n",
                  timeoutSeconds);
}

}  // namespace codeservice_test
