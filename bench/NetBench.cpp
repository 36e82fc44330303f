// The web requests of the code popup: a round trip to a local code service through the curl
// client, and the garage's frame (step and poll) while a request is still out, against the
// same frame with nothing out: no frame waits for the network.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/Http.h"

namespace motovia {
namespace {

class LocalCodeService {
 public:
  LocalCodeService() {
    server_.Get("/android-codes-return", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ABC.500", "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      res.set_content("ABC.500", "text/plain");
    });
    // Bound (and listening) before the thread starts: early requests wait in the backlog.
    server_.set_tcp_nodelay(true);  // as the code service does
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalCodeService() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path + "?game=vkd&rand=7";
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

void BM_CodeServiceRoundTrip(benchmark::State& state) {
  LocalCodeService service;
  auto client = MakeCurlHttpClient();
  for (auto _ : state) {
    auto reply = client->Get(service.Url("/android-codes-return"));
    while (!reply->done) client->Poll();
    if (!reply->ok) std::abort();
  }
}
BENCHMARK(BM_CodeServiceRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// args: 1 with a request out (a service that takes 2 s to answer), 0 without.
void BM_GarageFrameWithRequestOut(benchmark::State& state) {
  LocalCodeService service;
  ResetProgramState();
  SetHttpClient(MakeCurlHttpClient());
  Engine engine({MOTOVIA_SCENES_DIR});
  if (!engine.LoadSceneNow("bikes")) std::abort();
  for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
  std::shared_ptr<const HttpReply> reply;
  const bool out = state.range(0) == 1;
  for (auto _ : state) {
    if (out && (!reply || reply->done)) {
      state.PauseTiming();
      reply = Http().Get(service.Url("/slow"));
      state.ResumeTiming();
    }
    engine.Step(1.0f / 60);
    Http().Poll();
  }
  state.counters["answered"] = reply && reply->done ? 1 : 0;
  SetHttpClient(nullptr);
}
BENCHMARK(BM_GarageFrameWithRequestOut)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace
}  // namespace motovia
