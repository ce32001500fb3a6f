// The peer comparison of the compound rule: reads words (UTF-8, one a line)
// and prints, as `hunspell -l` does, those that neither the dictionary of
// the language nor its compound rule (the dictionary's .parts beside it)
// knows; with -c, those only the compound rule knows.
//
//   compound-check FOLDER LANGUAGE [-c] < words
//
// FOLDER holds Languages.ini and the dictionary, as a program folder does.

#include "core/Compound.h"
#include "core/LangUnit.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "-c")) {
        std::fprintf(stderr, "usage: compound-check FOLDER LANGUAGE [-c] < words\n");
        return 2;
    }
    const bool compoundsOnly = argc == 4;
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
            const bool listed = list.Contains(word);
            const bool compound = !listed && rule.Known(word);
            if (compoundsOnly ? compound : !listed && !compound) std::printf("%s\n", line.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compound-check: %s\n", e.what());
        return 2;
    }
    return 0;
}
