// baseline-check: the minimal program that lexora-check is compared with.
// The same input, language and output as lexora-check, but the word list is
// a sorted vector of views (three binary searches a word) or a hash set.
//
//   baseline-check sorted|hash FOLDER LANGUAGE [FILE...]
//
// FOLDER holds Languages.ini; the language's DicFile is taken from there.

#include "bench/Baseline.h"

#include "core/LangUnit.h"
#include "core/WordCut.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string ReadInput(const std::string& name) {
    std::string data;
    std::string error;
    if (name != "-") {
        if (!ReadWholeFile(name, data, error)) {
            std::fprintf(stderr, "baseline-check: cannot read %s: %s\n", name.c_str(),
                         error.c_str());
            std::exit(2);
        }
        return data;
    }
    char block[1 << 16];
    ssize_t got;
    while ((got = read(0, block, sizeof block)) > 0)
        data.append(block, static_cast<std::size_t>(got));
    return data;
}

template <class TSet>
int Check(const TSet& set, const TLanguage& lang, int argc, char** argv, int first) {
    TBaselineChecker<TSet> checker(set, lang.LoMap, lang.UpMap);
    const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
    std::string out;
    bool unknown = false;
    for (int i = first; i < argc || (i == first && first == argc); ++i) {
        const std::string text = codePage.WordViewFromUtf8(ReadInput(i < argc ? argv[i] : "-"));
        // Words are cut as lexora-check cuts them; only the lookups differ.
        const TWordCutter cutter(&lang,
                                 [&checker](const std::string& w) { return checker.Contains(w); });
        std::size_t pos = 0;
        TWordSpan span;
        while (cutter.NextWord(text, pos, span)) {
            if (span.Known) continue;
            unknown = true;
            out +=
                codePage.ToUtf8(std::string_view(text).substr(span.Start, span.End - span.Start));
            out += '\n';
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 2;
    return unknown ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: baseline-check sorted|hash FOLDER LANGUAGE [FILE...]\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    InitMyIniFile(std::string(argv[2]) + "/baseline-check");
    TLanguage lang(argv[3]);
    std::string words;
    std::string error;
    if (!ReadWholeFile(lang.DicFile, words, error)) {
        std::fprintf(stderr, "baseline-check: cannot read %s: %s\n", lang.DicFile.c_str(),
                     error.c_str());
        return 2;
    }
    int status;
    if (mode == "sorted")
        status = Check(TBaselineSorted(std::move(words)), lang, argc, argv, 4);
    else
        status = Check(TBaselineHash(std::move(words)), lang, argc, argv, 4);
    DoneMyIniFile();
    return status;
}
