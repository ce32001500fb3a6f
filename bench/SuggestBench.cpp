// The suggester on the staged dictionaries: what it adds to memory, how long
// a suggestion takes before and after its pass over the list, and the CPU time
// per word over a list of misspellings (one per line, UTF-8, on standard
// input when a language is named with -w).
//
//   suggest-bench LANGUAGE...            first suggestions and memory
//   suggest-bench -w LANGUAGE < words    also ms per word

#include "bench/BenchData.h"
#include "core/LangUnit.h"
#include "core/Suggest.h"
#include "platform/CodePage.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    bool words = false;
    std::vector<std::string> languages;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-w")
            words = true;
        else
            languages.push_back(arg);
    }
    UseStageDir();
    std::printf("| language | dictionary file | suggester adds | share | suggestion before the "
                "pass ms | pass ms | suggestion after it ms |%s\n",
                words ? " CPU ms per word |" : "");
    for (const std::string& name : languages) {
        TLanguage lang(name);
        TLangWordList list(lang, false);
        const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
        TSuggester suggester(list);
        const std::string probe = list.Get(list.GetCount() / 2) + "x";
        // A suggestion before the pass walks the list without it (and does
        // a slice of the pass, which is in its time too).
        auto start = std::chrono::steady_clock::now();
        suggester.Suggest(probe);
        const double unprepared = MsSince(start);
        start = std::chrono::steady_clock::now();
        suggester.Prepare();
        const double prepare = MsSince(start);
        start = std::chrono::steady_clock::now();
        suggester.Suggest(probe);
        const double first = MsSince(start);
        const auto fileSize = std::filesystem::file_size(lang.DicFile);
        std::string perWord;
        if (words) {
            std::vector<std::string> misspelt;
            std::string line;
            while (std::getline(std::cin, line))
                misspelt.push_back(codePage.FromUtf8(line));
            const std::clock_t cpu = std::clock();
            for (const std::string& w : misspelt)
                suggester.Suggest(w);
            const double ms = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
            char cell[32];
            std::snprintf(cell, sizeof cell, " %.3f |",
                          misspelt.empty() ? 0.0 : ms / misspelt.size());
            perWord = cell;
        }
        std::printf("| %s | %.1f MB | %.1f MB | %.0f %% | %.1f | %.0f | %.2f |%s\n", name.c_str(),
                    fileSize / 1e6, suggester.MemoryBytes() / 1e6,
                    100.0 * suggester.MemoryBytes() / fileSize, unprepared, prepare, first,
                    perWord.c_str());
    }
}
