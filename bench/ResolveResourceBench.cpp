// One picture location resolved from the cache against one resolved by a
// download from a server on this machine.
#include "data/FunctionsGetData.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace lurvika;

namespace {

// Served on every request to the picture route, and multiplied by the iteration count to report
// download throughput.
constexpr std::size_t kPictureBytes = 20'000;

// Each benchmark builds its own loopback server and temporary cache folder. The route is
// registered before Start.
struct Fixture {
    LoopbackServer Server;
    TempDir Cache;
    Fixture() {
        Server.Server().Get("/pics/logo.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kPictureBytes, 'p'), "image/png");
        });
        Server.Start();
    }
};

void BM_ResolveCachedPicture(benchmark::State& state) {
    Fixture f;
    AnsiString warm = f.Server.Url("/pics/logo.png");
    // The untimed first resolution downloads the picture, so the timed resolutions below can find
    // it in the cache.
    ResolveResource(warm, f.Cache.Path().string());
    for (auto _ : state) {
        // The location is rebuilt on every pass because ResolveResource overwrites its argument
        // with the resolved path.
        AnsiString location = f.Server.Url("/pics/logo.png");
        benchmark::DoNotOptimize(ResolveResource(location, f.Cache.Path().string()));
    }
}

void BM_ResolveDownloadedPicture(benchmark::State& state) {
    Fixture f;
    const auto cached = f.Cache.Path() / "logo.png";
    for (auto _ : state) {
        // Deleting the cached copy while the timer is paused forces each timed resolution to
        // download again.
        state.PauseTiming();
        std::filesystem::remove(cached);
        state.ResumeTiming();
        AnsiString location = f.Server.Url("/pics/logo.png");
        if (!ResolveResource(location, f.Cache.Path().string()))
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}

BENCHMARK(BM_ResolveCachedPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveDownloadedPicture)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
