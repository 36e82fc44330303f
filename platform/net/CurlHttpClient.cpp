// The curl multi client. Transfers move on only inside Poll (curl_multi_perform never
// blocks), so the answers are handed over on the main thread between frames.
#include <curl/curl.h>

#include <map>
#include <mutex>

#include "platform/net/Http.h"

namespace motovia {

namespace {

struct Transfer {
  std::shared_ptr<HttpReply> reply;
  std::string body;
  bool tooLarge = false;
};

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
  explicit CurlHttpClient(long timeoutMs) : timeoutMs_(timeoutMs) {}
  ~CurlHttpClient() override {
    for (auto& [easy, transfer] : transfers_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    if (multi_) curl_multi_cleanup(multi_);
  }

  std::shared_ptr<const HttpReply> Get(const std::string& url) override {
    auto reply = std::make_shared<HttpReply>();
    // The network library and its TLS start with the first request: a ride that asks for
    // nothing never pays their memory.
    if (!started_) {
      started_ = true;
      static std::once_flag global;
      std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
      multi_ = curl_multi_init();
    }
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
      failedAtStart_.push_back({reply, "the network library could not start a request"});
      return reply;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->reply = reply;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxHttpAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Motovia/1.0");
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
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
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      auto it = transfers_.find(easy);
      if (it != transfers_.end()) Complete(*it->second, easy, message->data.result);
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      if (it != transfers_.end()) transfers_.erase(it);
    }
  }

  std::size_t pending() const override { return transfers_.size() + failedAtStart_.size(); }

 private:
  static void Complete(Transfer& transfer, CURL* easy, CURLcode result) {
    HttpReply& reply = *transfer.reply;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      reply.error = "the answer is longer than " + std::to_string(kMaxHttpAnswerBytes) + " bytes";
    } else if (result != CURLE_OK) {
      reply.error = curl_easy_strerror(result);
    } else if (reply.status < 200 || reply.status > 299) {
      reply.error = "HTTP " + std::to_string(reply.status);
    } else {
      reply.ok = true;
      reply.body = std::move(transfer.body);
    }
    reply.done = true;
  }

  long timeoutMs_;
  CURLM* multi_ = nullptr;
  bool started_ = false;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<std::shared_ptr<HttpReply>, std::string>> failedAtStart_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(long timeoutMs) {
  return std::make_unique<CurlHttpClient>(timeoutMs);
}

std::unique_ptr<HttpClient> MakeNetworkHttpClient() { return MakeCurlHttpClient(); }

}  // namespace motovia
