// The curl multi client. Transfers move on only inside Poll (curl_multi_perform never
// blocks), so the answers are handed over on the main thread between frames.
//
// libcurl is opened with the first request rather than linked: loading it maps and
// relocates its two TLS stacks, Kerberos, LDAP, SSH and the rest, some 5 MB of a window's
// memory that a ride which asks for nothing never needs. Only its header is used at build
// time, for the types and option numbers, which its ABI keeps.
#include <curl/curl.h>
#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/net/Http.h"

namespace motovia {

namespace {

// The library's functions the client calls, found in it by name.
struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
};

template <class F>
bool Find(void* library, F& f, const char* name, std::string& why) {
  f = reinterpret_cast<F>(dlsym(library, name));
  if (!f) why = std::string("it has no ") + name;
  return f != nullptr;
}

// The library of that file name, opened and started once for the program and kept open
// (curl's global state lives as long as the process); null, with the reason, when it
// cannot be.
const CurlApi* OpenCurl(const std::string& file, std::string& why) {
  struct Opened {
    CurlApi api;
    bool ok = false;
    std::string why;
  };
  static std::mutex mutex;
  static std::map<std::string, Opened, std::less<>> opened;
  std::lock_guard lock(mutex);
  auto [it, isNew] = opened.try_emplace(file);
  Opened& o = it->second;
  if (isNew) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* error = dlerror();
      o.why = error ? error : "it cannot be opened";
    } else {
      CurlApi& a = o.api;
      o.ok = Find(library, a.global_init, "curl_global_init", o.why) &&
             Find(library, a.multi_init, "curl_multi_init", o.why) &&
             Find(library, a.multi_cleanup, "curl_multi_cleanup", o.why) &&
             Find(library, a.multi_add_handle, "curl_multi_add_handle", o.why) &&
             Find(library, a.multi_remove_handle, "curl_multi_remove_handle", o.why) &&
             Find(library, a.multi_perform, "curl_multi_perform", o.why) &&
             Find(library, a.multi_info_read, "curl_multi_info_read", o.why) &&
             Find(library, a.easy_init, "curl_easy_init", o.why) &&
             Find(library, a.easy_cleanup, "curl_easy_cleanup", o.why) &&
             Find(library, a.easy_setopt, "curl_easy_setopt", o.why) &&
             Find(library, a.easy_getinfo, "curl_easy_getinfo", o.why) &&
             Find(library, a.easy_strerror, "curl_easy_strerror", o.why);
      if (o.ok && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        o.ok = false;
        o.why = "it did not start";
      }
    }
  }
  if (!o.ok) why = "the network library (" + file + ") cannot be used: " + o.why;
  return o.ok ? &o.api : nullptr;
}

// What the curl callback and Complete share for one request. It lives on the heap, so the raw
// pointer given to curl stays good when its owner moves into transfers_.
struct Transfer {
  std::shared_ptr<HttpReply> reply;
  std::string body;
  bool tooLarge = false;
};

// Taking fewer bytes than offered is how a write callback stops curl. With 4000 bytes held, a
// chunk of 96 still fits the limit of 4096, while one of 97 sets tooLarge and adds nothing.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->body.size() + bytes > kMaxHttpAnswerBytes) {
    transfer->tooLarge = true;
    return 0;  // curl stops the transfer with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient(long timeoutMs, std::string library)
      : timeoutMs_(timeoutMs), library_(std::move(library)) {}
  ~CurlHttpClient() override {
    if (!curl_) return;
    for (auto& [easy, transfer] : transfers_) {
      curl_->multi_remove_handle(multi_, easy);
      curl_->easy_cleanup(easy);
    }
    if (multi_) curl_->multi_cleanup(multi_);
  }

  std::shared_ptr<const HttpReply> Get(const std::string& url) override {
    auto reply = std::make_shared<HttpReply>();
    // The network library and its TLS start with the first request: a ride that asks for
    // nothing never pays their memory.
    if (!started_) {
      started_ = true;
      curl_ = OpenCurl(library_, unusable_);
      if (curl_) multi_ = curl_->multi_init();
    }
    if (!curl_) {
      failedAtStart_.push_back({reply, unusable_});
      return reply;
    }
    CURL* easy = multi_ ? curl_->easy_init() : nullptr;
    if (!easy) {
      failedAtStart_.push_back({reply, "the network library could not start a request"});
      return reply;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->reply = reply;
    curl_->easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_->easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(kMaxHttpAnswerBytes));
    curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_->easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_->easy_setopt(easy, CURLOPT_USERAGENT, "Motovia/1.0");
    if (curl_->multi_add_handle(multi_, easy) != CURLM_OK) {
      curl_->easy_cleanup(easy);
      failedAtStart_.push_back({reply, "the network library refused the request"});
      return reply;
    }
    transfers_.emplace(easy, std::move(transfer));
    return reply;
  }

  void Poll() override {
    for (auto& [reply, why] : failedAtStart_) {
      reply->error = why;
      reply->done = true;
    }
    failedAtStart_.clear();
    if (transfers_.empty()) return;
    int running = 0;
    curl_->multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_->multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      auto it = transfers_.find(easy);
      if (it != transfers_.end()) Complete(*it->second, easy, message->data.result);
      curl_->multi_remove_handle(multi_, easy);
      curl_->easy_cleanup(easy);
      if (it != transfers_.end()) transfers_.erase(it);
    }
  }

  std::size_t pending() const override { return transfers_.size() + failedAtStart_.size(); }

 private:
  void Complete(Transfer& transfer, CURL* easy, CURLcode result) const {
    HttpReply& reply = *transfer.reply;
    curl_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      reply.error = "the answer is longer than " + std::to_string(kMaxHttpAnswerBytes) + " bytes";
    } else if (result != CURLE_OK) {
      reply.error = curl_->easy_strerror(result);
    } else if (reply.status < 200 || reply.status > 299) {
      reply.error = "HTTP " + std::to_string(reply.status);
    } else {
      reply.ok = true;
      reply.body = std::move(transfer.body);
    }
    reply.done = true;
  }

  long timeoutMs_;
  std::string library_;
  const CurlApi* curl_ = nullptr;  // once started, when the library could be opened
  std::string unusable_;           // why it could not
  CURLM* multi_ = nullptr;
  bool started_ = false;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  // Requests curl never took on, with the reason; they count as pending until the next Poll.
  std::vector<std::pair<std::shared_ptr<HttpReply>, std::string>> failedAtStart_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(long timeoutMs, std::string library) {
  return std::make_unique<CurlHttpClient>(timeoutMs, std::move(library));
}

std::unique_ptr<HttpClient> MakeNetworkHttpClient() { return MakeCurlHttpClient(); }

}  // namespace motovia
