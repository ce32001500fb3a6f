// Benchmarks of the settings layer: loading a language's translations from a
// Translation.ini with many keys (the window waits for it at every switch).

#include "settings/MyIniFile.h"
#include "settings/Transl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A folder in memory holding a Translation.ini whose one section has keys keys.
std::string TranslationDir(int keys) {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string dir = base + "/lexora-bench-transl-" + std::to_string(keys) + "/";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir + "Translation.ini", std::ios::binary | std::ios::trunc);
    out << "[Bulgarian]\r\n";
    for (int i = 0; i < keys; ++i)
        out << "Key number " << i << "=Text number " << i << "\r\n";
    if (!out) throw std::runtime_error("cannot write " + dir);
    return dir;
}

void BM_LoadTranslation(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    AppDir = TranslationDir(keys);
    for (auto _ : state) {
        LoadTranslation("Bulgarian");
        benchmark::DoNotOptimize(Translate("Key number 7"));
    }
    state.SetItemsProcessed(state.iterations() * keys);
    std::filesystem::remove_all(AppDir);
}
BENCHMARK(BM_LoadTranslation)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
