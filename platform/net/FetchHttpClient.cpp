// The web page's client: the browser's own requests through Emscripten's fetch. The browser
// calls back between frames on the main thread; the answers wait there until Poll hands
// them over, so the game sees them at the same point of a frame as on the desktop.
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/net/Http.h"

namespace motovia {

namespace {

class FetchHttpClient : public HttpClient {
 public:
  ~FetchHttpClient() override {
    // Closing a request still on its way stops it; its last callback finds no client.
    for (auto& [fetch, reply] : pending_) {
      fetch->userData = nullptr;
      emscripten_fetch_close(fetch);
    }
  }

  std::shared_ptr<const HttpReply> Get(const std::string& url) override {
    auto reply = std::make_shared<HttpReply>();
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
      done_.push_back({reply, "only http and https addresses are asked"});
      return reply;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(kHttpTimeoutMs);
    attr.userData = this;
    attr.onsuccess = &Finished;
    attr.onerror = &Finished;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
      done_.push_back({reply, "the browser refused the request"});
      return reply;
    }
    pending_.emplace(fetch, reply);
    return reply;
  }

  void Poll() override {
    auto due = std::move(done_);
    done_.clear();
    for (auto& [reply, why] : due) {
      if (!reply->ok) reply->error = why;
      reply->done = true;
    }
  }

  std::size_t pending() const override { return pending_.size() + done_.size(); }

 private:
  static void Finished(emscripten_fetch_t* fetch) {
    auto* self = static_cast<FetchHttpClient*>(fetch->userData);
    // Without a client the request is being closed by the client's end, which calls back
    // from inside the close: closing it here again would free it twice.
    if (!self) return;
    self->Complete(fetch);
    emscripten_fetch_close(fetch);
  }

  void Complete(emscripten_fetch_t* fetch) {
    auto it = pending_.find(fetch);
    if (it == pending_.end()) return;
    std::shared_ptr<HttpReply> reply = it->second;
    pending_.erase(it);
    reply->status = fetch->status;
    std::string why;
    if (fetch->status == 0) {
      // No answer: the network, a refused cross-origin request or the time limit.
      why = fetch->readyState == 4 ? "no answer from the server (network or cross-origin refusal)"
                                   : "the request timed out";
    } else if (fetch->numBytes > kMaxHttpAnswerBytes) {
      why = "the answer is longer than " + std::to_string(kMaxHttpAnswerBytes) + " bytes";
    } else if (fetch->status < 200 || fetch->status > 299) {
      why = "HTTP " + std::to_string(fetch->status);
    } else {
      reply->ok = true;
      reply->body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    done_.push_back({reply, why});
  }

  std::map<emscripten_fetch_t*, std::shared_ptr<HttpReply>> pending_;
  std::vector<std::pair<std::shared_ptr<HttpReply>, std::string>> done_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeNetworkHttpClient() { return std::make_unique<FetchHttpClient>(); }

}  // namespace motovia
