// The word browser's keystroke: writing the edit text, which costs one Find,
// one GetText and one refill of the visible rows. It must not grow with the
// list: lists of 1,000, 100,000 and 2,000,000 entries.

#include "bench/BenchData.h"

#include "controls/LargeListBox.h"
#include "core/LangUnit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

std::string ScratchDir() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                              std::string("/lexora-browser-XXXXXX");
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    return dir;
}

void Keystroke(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    static const std::string all = GeneratedWordList(2000000, 11);
    std::size_t end = 0;
    for (std::size_t k = 0; k < count; ++k)
        end = all.find('\n', end) + 1;
    TLanguage lang("English");
    lang.DicFile = ScratchDir() + "/list-" + std::to_string(count) + ".dic";
    WriteBytes(lang.DicFile, all.substr(0, end));
    TLangWordList list(lang, false);

    TLargeListBox box;
    box.resize(240, 420);
    box.show();
    box.SetList(&list);

    // What a user types: prefixes of entries, growing letter by letter,
    // and whole entries in another case.
    std::mt19937 rng(3);
    std::vector<std::string> typed;
    while (typed.size() < 4096) {
        const std::string word = list.Get(static_cast<int>(rng() % list.GetCount()));
        for (std::size_t n = 1; n <= word.size(); ++n)
            typed.push_back(word.substr(0, n));
        typed.push_back(lang.ToUpper(word));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        box.SetText(typed[i]);
        if (++i == typed.size()) i = 0;
    }
    state.counters["rows"] = static_cast<double>(box.ListBox->count());
    state.counters["entries"] = static_cast<double>(list.GetCount());
    box.SetList(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseStageDir();
    benchmark::RegisterBenchmark("BrowserKeystroke", Keystroke)
        ->Arg(1000)
        ->Arg(100000)
        ->Arg(2000000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(ScratchDir());
    return 0;
}
