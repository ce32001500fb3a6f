/*
 * Benchmarks the suggester for the language named first on the command line, reading misspellings
 * as UTF-8 lines from standard input and converting them to the language's code page. With any
 * second argument it prints the mean time per word over five rounds; otherwise it prints each
 * word's best time of five runs.
 */
#include <cstring>
#include "bench/BenchData.h"
#include "core/LangUnit.h"
#include "core/Suggest.h"
#include "platform/CodePage.h"
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>
int main(int argc, char** argv) {
    UseStageDir();
    TLanguage lang(argv[1]);
    TLangWordList list(lang, false);
    const TCodePage& cp = TCodePage::ForCharSet(lang.CharSet);
    TSuggester s(list);
    s.Prepare();
    {
        long adj = 0, n = list.GetCount();
        // Counts entries whose text starts one or two bytes past the end of the previous entry's
        // text, which means the two are stored back to back.
        for (int k = 0; k + 1 < n; ++k)
            adj += list.EntryText(k + 1) == list.EntryText(k) + std::strlen(list.EntryText(k)) + 1 ||
                   list.EntryText(k + 1) == list.EntryText(k) + std::strlen(list.EntryText(k)) + 2;
        std::fprintf(stderr, "entries %ld adjacent %ld\n", n, adj);
    }
    std::string line;
    std::vector<std::string> words;
    while (std::getline(std::cin, line)) words.push_back(cp.FromUtf8(line));
    if (argc > 2) {
        for (int r = 0; r < 5; ++r) {
            auto t = std::chrono::steady_clock::now();
            for (auto& w : words) s.Suggest(w);
            long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t).count();
            std::printf("round %d: %.1f us/word\n", r, ns / 1000.0 / words.size());
        }
        return 0;
    }
    for (auto& w : words) {
        // 2^60 ns is far above any real run, so the first measured time replaces it.
        long best = 1L << 60;
        std::size_t n = 0;
        for (int r = 0; r < 5; ++r) {
            auto t = std::chrono::steady_clock::now();
            n = s.Suggest(w).size();
            long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t).count();
            best = std::min(best, ns);
        }
        // Prints the word, its length in code-page bytes, the best time in ns and the number of
        // suggestions, separated by tabs.
        std::printf("%s\t%zu\t%ld\t%zu\n", cp.ToUtf8(w).c_str(), w.size(), best, n);
    }
}
