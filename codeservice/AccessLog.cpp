/*
 * Turns each finished request into one line of text and writes it to the stream given at
 * construction. Write sends the target through Redacted, which takes the path and then the query
 * pairs one by one, and CodeTag hashes a decoded code with key_. The constructor fills key_ and
 * the methods here only read it afterwards, so tagging needs no lock. QueryValue and Redacted both
 * decode a key before comparing it, so they agree on which pair is the code.
 */
#include "codeservice/AccessLog.h"

#include <random>

namespace motovia::codeservice {

namespace {

// b must stay from 1 to 63: at 0 the right shift would be by 64, which is undefined.
uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4 of `data` under a 128-bit key.
uint64_t SipHash(const uint64_t key[2], std::string_view data) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ key[0];
  uint64_t v1 = 0x646f72616e646f6dULL ^ key[1];
  uint64_t v2 = 0x6c7967656e657261ULL ^ key[0];
  uint64_t v3 = 0x7465646279746573ULL ^ key[1];
  const auto round = [&] {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
  };
  const auto absorb = [&](uint64_t m) {
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  };
  size_t i = 0;
  // Words are put together byte by byte, lowest first, so a tag does not depend on the machine's
  // byte order.
  for (; i + 8 <= data.size(); i += 8) {
    uint64_t m = 0;
    for (int b = 0; b < 8; ++b) m |= uint64_t(static_cast<unsigned char>(data[i + b])) << (8 * b);
    absorb(m);
  }
  // The last word holds the length modulo 256 in its top byte and the 0 to 7 left-over bytes below
  // it: "ABC" gives 0x0300000000434241. It is absorbed even when nothing is left over.
  uint64_t last = uint64_t(data.size() & 0xff) << 56;
  for (int b = 0; i + b < data.size(); ++b)
    last |= uint64_t(static_cast<unsigned char>(data[i + b])) << (8 * b);
  absorb(last);
  v2 ^= 0xff;
  for (int r = 0; r < 4; ++r) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' without two hex digits after it is kept as it stands: "a%2Bb+c%4" becomes "a+b c%4".
std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Printable(std::string_view text, size_t most) {
  std::string out;
  // A space becomes '?' too, since spaces separate the fields of a line. Bytes from 0x80 up fail
  // one of the two tests whether char is signed or not.
  for (char c : text.substr(0, most)) out += (c > ' ' && c < 0x7f) ? c : '?';
  if (text.size() > most) out += "...";
  return out;
}

}  // namespace

std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

// The first matching pair wins. `present` tells "code=" or a bare "code", which both give an empty
// value, from a query without the key.
std::string QueryValue(std::string_view target, std::string_view key, bool* present) {
  if (present) *present = false;
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos) return {};
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    if (Decoded(pair.substr(0, eq)) == key) {
      if (present) *present = true;
      return eq == std::string_view::npos ? std::string() : Decoded(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

AccessLog::AccessLog(std::FILE* out) : out_(out) {
  std::random_device random;
  // random_device gives 32 bits a call, so each word takes two.
  for (uint64_t& word : key_) word = (uint64_t(random()) << 32) ^ random();
}

std::string AccessLog::CodeTag(std::string_view code) const {
  char tag[16];
  // The upper half of the hash makes ten bytes with '#' and the closing null. Two codes can share
  // a tag.
  std::snprintf(tag, sizeof tag, "#%08x", static_cast<unsigned>(SipHash(key_, code) >> 32));
  return tag;
}

std::string AccessLog::Redacted(std::string_view target) const {
  std::string out = Printable(TargetPath(target), 64);
  const size_t mark = target.find('?');
  if (mark == std::string_view::npos) return out;
  std::string_view query = target.substr(mark + 1);
  char joint = '?';
  for (int pairs = 0; !query.empty() && pairs < 8; ++pairs) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    out += joint;
    joint = '&';
    out += Printable(key, 16);
    if (eq != std::string_view::npos) {
      out += '=';
      // The value is decoded before hashing, so differently encoded spellings of one code get the
      // same tag.
      out += Decoded(key) == "code" ? CodeTag(Decoded(pair.substr(eq + 1)))
                                    : Printable(pair.substr(eq + 1), 16);
    }
    if (amp == std::string_view::npos) return out;
    query.remove_prefix(amp + 1);
  }
  // Reached after a trailing '&' or after eight pairs; only in the second case can text be left to
  // stand for.
  if (!query.empty()) out += "&...";
  return out;
}

void AccessLog::Write(const std::string& address, const std::string& via, std::string_view method,
                      std::string_view target, int status, size_t bytes, double milliseconds) {
  const std::string line =
      Printable(address, 64) + (via.empty() ? std::string() : " via " + Printable(via, 64)) + " " +
      Printable(method, 16) + " " + (target.empty() ? std::string("-") : Redacted(target)) + " " +
      std::to_string(status) + " " + std::to_string(bytes) + "B ";
  // The line is put together before the lock is taken, so threads wait for each other only during
  // the write and flush.
  std::lock_guard lock(mutex_);
  std::fprintf(out_, "%s%.2fms\n", line.c_str(), milliseconds);
  std::fflush(out_);
}

}  // namespace motovia::codeservice
