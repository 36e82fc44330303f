/*
 * Turns the command line into an Options: serving settings first, then an optional verb with its
 * arguments. ParseOptions walks the arguments once, taking options in pairs of name and value
 * until one does not start with "-"; the rest is the verb, so options must come before it. The
 * small parsers above it write their result only on success and leave the wording of the fault to
 * the caller. What passes here is relied on later: main serves when the verb is empty, and RunVerb
 * indexes the verb's arguments without counting them again.
 */
#include "codeservice/Options.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace motovia::codeservice {

// The defaults quoted here are plain text, not taken from Options or ServerSettings, so a changed
// default has to be changed here too.
const char* const kUsage =
    "usage: motovia-codeservice [--db DB] [options]             serve the game's code requests\n"
    "       motovia-codeservice [--db DB] add CODE REWARD       add a code\n"
    "       motovia-codeservice [--db DB] list                  list the codes and their state\n"
    "       motovia-codeservice [--db DB] retire CODE           take a code out of play\n"
    "       motovia-codeservice [--db DB] import FILE           add the codes of a JSON codebook\n"
    "\n"
    "  --db DB                  an SQLite file, created on first use (default codes.sqlite),\n"
    "                           or a postgresql:// address shared by several instances\n"
    "  --host ADDRESS           address to listen on (default 127.0.0.1)\n"
    "  --port N                 port to listen on, 0 for any free one (default 8080)\n"
    "  --allow-origin ORIGIN    a web page origin allowed to read and claim, such as\n"
    "                           https://play.example.org; repeat for more, * for any\n"
    "  --trusted-proxy ADDRESS  the address of the site's HTTPS front: its X-Forwarded-For\n"
    "                           names the player, and it may hold many connections; repeat\n"
    "                           for more\n"
    "  --claims-per-minute N    claims one address may make a minute, 0 for no limit (10)\n"
    "  --max-connections N      open connections in all (4096)\n"
    "  --max-per-address N      open connections from one address (32)\n"
    "  --head-timeout SECONDS   time for a request head, a body or an answer, and the\n"
    "                           longest a keep-alive connection may idle (5)\n"
    "  --drain-timeout SECONDS  on SIGTERM, the longest to wait for requests in flight (10)\n"
    "  --threads N              threads serving connections (2)\n"
    "  --version                print the version\n"
    "  -h, --help               print this help\n";

namespace {

// Takes the whole text or nothing: "80x" stops from_chars before the end, "" and " 80" give an
// error, and a number too big for int gives one as well. Both bounds are inclusive.
bool ParseInt(std::string_view text, int low, int high, int* value) {
  int parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
    return false;
  *value = parsed;
  return true;
}

// from_chars also reads "inf" and "nan", and NaN would slip past both comparisons, hence the
// isfinite test. "0.5" passes, "0" does not, and 3600 is the most.
bool ParseSeconds(std::string_view text, double* value) {
  double parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed) ||
      parsed <= 0 || parsed > 3600)
    return false;
  *value = parsed;
  return true;
}

// A numeric IPv4 or IPv6 address in the form the service writes a peer's; empty if none.
std::string Address(std::string_view text) {
  // Sized for IPv6, the larger of the two families, so either result fits.
  unsigned char buffer[sizeof(in6_addr)];
  char written[INET6_ADDRSTRLEN] = {};
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string copy(text);
  for (int family : {AF_INET, AF_INET6})
    if (inet_pton(family, copy.c_str(), buffer) == 1 &&
        inet_ntop(family, buffer, written, sizeof written))
      return written;
  return {};
}

}  // namespace

// Settings are written as they are met, so after a Fault the options may be half filled. A
// repeated option overrides its earlier value, except --allow-origin and --trusted-proxy, which
// add to a list.
Parsed ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  ServerSettings& server = options->server;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") return Parsed::Help;
    if (arg == "--version") return Parsed::Version;
    if (!arg.starts_with("-")) break;
    // Tested before the check for a value, so a bare "--codes" also gets this advice.
    if (arg == "--codes") {
      *error =
          "--codes is gone: the codes live in a database now; load the file once with "
          "\"--db DB import FILE\", then serve with \"--db DB\"";
      return Parsed::Fault;
    }
    if (i + 1 >= argc) {
      *error = std::string(arg) + " needs a value";
      return Parsed::Fault;
    }
    // The next argument is the value whatever it looks like, so "--port -1" reaches the range
    // check and is refused there.
    const std::string_view value = argv[++i];
    const auto bad = [&](const char* what) {
      *error = std::string(arg) + ": \"" + std::string(value) + "\" is not " + what;
      return Parsed::Fault;
    };
    if (arg == "--db") {
      if (value.empty()) return bad("a database");
      options->db = value;
    } else if (arg == "--host") {
      if (value.empty()) return bad("an address");
      server.host = value;
    } else if (arg == "--port") {
      if (!ParseInt(value, 0, 65535, &server.port)) return bad("a port number");
    } else if (arg == "--allow-origin") {
      const size_t scheme = value.find("://");
      const std::string_view schemeName = value.substr(0, scheme);
      const bool origin =
          value == "*" ||
          (scheme != std::string_view::npos && (schemeName == "http" || schemeName == "https") &&
           value.size() > scheme + 3 &&
           value.find_first_of("/?# ", scheme + 3) == std::string_view::npos);
      if (!origin) return bad("an origin such as https://play.example.org (no path)");
      server.allowedOrigins.emplace_back(value);
    } else if (arg == "--trusted-proxy") {
      // Kept in its rewritten form, as the server compares it with the peer's address as text:
      // "0:0:0:0:0:0:0:1" is stored as "::1".
      const std::string address = Address(value);
      if (address.empty()) return bad("an IP address");
      server.trustedProxies.push_back(address);
    } else if (arg == "--claims-per-minute") {
      if (!ParseInt(value, 0, 1000000, &server.claimsPerMinute)) return bad("a count");
    } else if (arg == "--max-connections") {
      if (!ParseInt(value, 1, 1000000, &server.maxConnections)) return bad("a count above 0");
    } else if (arg == "--max-per-address") {
      if (!ParseInt(value, 1, 1000000, &server.maxPerAddress)) return bad("a count above 0");
    } else if (arg == "--head-timeout") {
      if (!ParseSeconds(value, &server.headTimeout)) return bad("a time in seconds above 0");
    } else if (arg == "--drain-timeout") {
      if (!ParseSeconds(value, &server.drainTimeout)) return bad("a time in seconds above 0");
    } else if (arg == "--threads") {
      if (!ParseInt(value, 1, 256, &server.threads)) return bad("a count from 1 to 256");
    } else {
      *error = "unknown option " + std::string(arg);
      return Parsed::Fault;
    }
  }
  // When the options used up all arguments, i equals argc and the verb stays empty.
  options->verb.assign(argv + i, argv + argc);
  if (options->verb.empty()) return Parsed::Run;
  const std::string& verb = options->verb[0];
  const size_t count = options->verb.size() - 1;
  // An unknown verb also gets 0 here, so its name is checked before the count. "add CODE 5" has
  // three elements, so count is 2 and matches.
  const size_t wanted = verb == "add" ? 2 : verb == "retire" || verb == "import" ? 1 : 0;
  if (verb != "add" && verb != "list" && verb != "retire" && verb != "import") {
    *error = "unknown verb \"" + verb + "\"";
    return Parsed::Fault;
  }
  if (count != wanted) {
    *error = verb + " takes " + std::to_string(wanted) + " argument(s)";
    return Parsed::Fault;
  }
  return Parsed::Run;
}

}  // namespace motovia::codeservice
