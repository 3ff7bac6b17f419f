// Cost of the key-value store: the file store's SetInt/GetInt against the memory store as a
// baseline, and the spread of single writes (a write must never cost a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/prefs.h"

namespace {

// A file store in a scratch directory that is removed afterwards.
class ScratchStore {
public:
    ScratchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "glacimel-prefs-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        eng::PrefsOpenResult r = eng::SqlitePrefsStore::Open(dir_);
        store_ = std::move(r.store);
        error_ = r.error;
    }
    ~ScratchStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    eng::PrefsStore* store() const { return store_.get(); }
    const std::string& error() const { return error_; }

private:
    std::string dir_;
    std::string error_;
    std::unique_ptr<eng::SqlitePrefsStore> store_;
};

// Keys shaped like the game's: a module prefix and an item id, a few hundred of them.
std::vector<std::string> GameKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 256; ++i) keys.push_back("Items::Owns::candies.candy_" + std::to_string(i));
    return keys;
}

void SetInt(benchmark::State& state, eng::PrefsStore& store) {
    const std::vector<std::string> keys = GameKeys();
    std::size_t i = 0;
    std::int32_t v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.SetInt(keys[i], ++v));
        i = (i + 1) % keys.size();
    }
}

void GetInt(benchmark::State& state, eng::PrefsStore& store) {
    const std::vector<std::string> keys = GameKeys();
    for (std::size_t k = 0; k < keys.size(); ++k) store.SetInt(keys[k], static_cast<std::int32_t>(k));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetInt(keys[i], 0));
        i = (i + 1) % keys.size();
    }
}

void BM_Prefs_Memory_SetInt(benchmark::State& state) {
    eng::MemoryPrefsStore store;
    SetInt(state, store);
}

void BM_Prefs_Memory_GetInt(benchmark::State& state) {
    eng::MemoryPrefsStore store;
    GetInt(state, store);
}

void BM_Prefs_Sqlite_SetInt(benchmark::State& state) {
    ScratchStore s;
    if (!s.store()) return state.SkipWithError(s.error().c_str());
    SetInt(state, *s.store());
}

void BM_Prefs_Sqlite_GetInt(benchmark::State& state) {
    ScratchStore s;
    if (!s.store()) return state.SkipWithError(s.error().c_str());
    GetInt(state, *s.store());
}

// The game writes in small bursts (a stage ends, a purchase) between idle frames. Times each
// write of such bursts on their own and reports the spread, so a write that pays for an
// fsync (a checkpoint or a log restart on the caller's thread) shows as a max in ms.
void BM_Prefs_Sqlite_SetIntBursts(benchmark::State& state) {
    ScratchStore s;
    if (!s.store()) return state.SkipWithError(s.error().c_str());
    const std::vector<std::string> keys = GameKeys();
    std::vector<double> us;
    std::size_t i = 0;
    for (auto _ : state) {
        for (int w = 0; w < 8; ++w) {
            const auto t0 = std::chrono::steady_clock::now();
            s.store()->SetInt(keys[i], static_cast<std::int32_t>(i));
            const auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            i = (i + 1) % keys.size();
        }
        state.PauseTiming();
        // About a frame of idle between bursts, in which the background checkpoint runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
}

} // namespace

BENCHMARK(BM_Prefs_Memory_SetInt);
BENCHMARK(BM_Prefs_Sqlite_SetInt);
BENCHMARK(BM_Prefs_Memory_GetInt);
BENCHMARK(BM_Prefs_Sqlite_GetInt);
BENCHMARK(BM_Prefs_Sqlite_SetIntBursts)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The bench program has no shared main of its own; this one gives way to any other file's
// main (a weak definition), so benchmark files can be added in any order.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
