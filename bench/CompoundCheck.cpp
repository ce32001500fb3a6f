// The peer comparison of the compound rule (bench/compounds.py): reads
// words (UTF-8, one a line) and prints each with how the dictionary of the
// language knows it: "L word" in its list (as Contains finds it), "C word"
// as a compound of its .parts beside it, "- word" not at all.
//
//   compound-check FOLDER LANGUAGE < words
//
// FOLDER holds Languages.ini and the dictionary, as a program folder does.

#include "core/Compound.h"
#include "core/LangUnit.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Known to the list itself (as is, in lower case, capitalised), not as a
// compound: Contains asks the rule too.
bool InList(const TLanguage& lang, const TLangWordList& list, const std::string& word) {
    const std::string lower = lang.ToLower(word);
    std::string capital = lower;
    if (!capital.empty())
        capital[0] = static_cast<char>(lang.UpMap[static_cast<unsigned char>(capital[0])]);
    return list.HasExact(word) || list.HasExact(lower) || list.HasExact(capital);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compound-check FOLDER LANGUAGE < words\n");
        return 2;
    }
    AppDir = std::string(argv[1]) + "/";
    try {
        const TLanguage lang(argv[2]);
        const TLangWordList list(lang, false);
        std::string parts = lang.DicFile;
        if (parts.ends_with(".dic")) parts.resize(parts.size() - 4);
        const TCompoundRule rule(lang, parts + ".parts");
        if (!rule.Active()) std::fprintf(stderr, "compound-check: no parts for %s\n", argv[2]);
        const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) continue;
            const std::string word = codePage.FromUtf8(line);
            const char how = InList(lang, list, word) ? 'L' : rule.Known(word, &list) ? 'C' : '-';
            std::printf("%c %s\n", how, line.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compound-check: %s\n", e.what());
        return 2;
    }
    return 0;
}
