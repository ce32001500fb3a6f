// A dictionary session driven line by line from standard input, through the
// calls the main window makes (Add, Delete, the write-back of a language
// switch, freeing the list when the window closes):
//   +word  adds the word        -word  deletes its entry        w  writes back
// Every command is answered on standard output once it has returned, when
// its change is on disk: "added <word>", "deleted <word>", "refused <word>",
// "written", or "error <message>" (what the window would show). The first
// line is "loaded <count>" and "sorted" or "unsorted"; the end of input frees
// the list.
//   dictionary_session PROGRAM_FOLDER LANGUAGE
#include "core/LangUnit.h"
#include "platform/FileError.h"
#include "settings/MyIniFile.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dictionary_session PROGRAM_FOLDER LANGUAGE\n";
        return 2;
    }
    AppDir = std::string(argv[1]) + "/";
    const TLanguage lang(argv[2]);
    std::unique_ptr<TLangWordList> list;
    try {
        list = std::make_unique<TLangWordList>(lang);
    } catch (const EFileError& e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    bool sorted = true;
    for (int i = 1; i < list->GetCount(); ++i)
        sorted = sorted && lang.CompareWords(list->Get(i - 1), list->Get(i)) <= 0;
    std::cout << "loaded " << list->GetCount() << "\n"
              << (sorted ? "sorted" : "unsorted") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string word = line.substr(line.empty() ? 0 : 1);
        if (line == "w") {
            try {
                list->WriteBack();
                std::cout << "written" << std::endl;
            } catch (const EFileError& e) {
                std::cout << "error " << e.what() << std::endl;
            }
        } else if (!line.empty() && line[0] == '+') {
            std::cout << (list->Add(word) >= 0 ? "added " : "refused ") << word << std::endl;
        } else if (!line.empty() && line[0] == '-') {
            const int k = list->Find(word);
            const bool present = k < list->GetCount() && list->Get(k) == word;
            if (present) list->Delete(k);
            std::cout << (present ? "deleted " : "refused ") << word << std::endl;
        }
    }
    try {
        list->WriteBack();
    } catch (const EFileError& e) {
        std::cout << "error " << e.what() << std::endl;
    }
    return 0;
}
