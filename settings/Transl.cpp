#include "settings/Transl.h"

#include "settings/FileLocations.h"
#include "settings/MyIniFile.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// "key=text" entries, sorted by key without regard to letter case.
std::vector<std::string> TranslationTable;

std::string_view KeyOf(const std::string& entry) {
    std::string_view view(entry);
    return view.substr(0, view.find('='));
}

unsigned char FoldCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Letter case as the INI engine sees it, so a key it merged as one is one key here.
int CompareKeys(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

void LoadTranslation(const std::string& name) {
    TMyIniFile ini(DataFileToRead("Translation.ini"));
    TranslationTable.clear();
    ini.ReadSectionValues(name, TranslationTable);
    std::stable_sort(TranslationTable.begin(), TranslationTable.end(),
                     [](const std::string& a, const std::string& b) {
                         return CompareKeys(KeyOf(a), KeyOf(b)) < 0;
                     });
}

std::string Translate(const std::string& key) {
    // A key holding "=" can never match: an entry's key ends at its first "=".
    if (key.find('=') != std::string::npos) return key;
    auto it = std::lower_bound(TranslationTable.begin(), TranslationTable.end(), key,
                               [](const std::string& entry, const std::string& k) {
                                   return CompareKeys(KeyOf(entry), k) < 0;
                               });
    if (it == TranslationTable.end() || CompareKeys(KeyOf(*it), key) != 0) return key;
    return it->substr(it->find('=') + 1);
}
