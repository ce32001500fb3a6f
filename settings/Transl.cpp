#include "settings/Transl.h"

#include "platform/SystemLowerCase.h"
#include "settings/FileLocations.h"
#include "settings/MyIniFile.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

// "key=text" entries, sorted by key without regard to letter case.
std::vector<std::string> TranslationTable;
// The letter case the table was sorted by, kept so a later change of the
// system's code page cannot break the search.
const std::array<unsigned char, 256>* TableFold = nullptr;

std::string_view KeyOf(const std::string& entry) {
    std::string_view view(entry);
    return view.substr(0, view.find('='));
}

// Letter case as the INI engine sees it (the system's code page), so a key it
// merged as one is one key here.
int CompareKeys(const std::array<unsigned char, 256>& fold, std::string_view a,
                std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = fold[static_cast<unsigned char>(a[i])];
        unsigned char cb = fold[static_cast<unsigned char>(b[i])];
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
    TableFold = &LowerCaseTable(SystemAnsiCodePage());
    const auto& fold = *TableFold;
    std::stable_sort(TranslationTable.begin(), TranslationTable.end(),
                     [&fold](const std::string& a, const std::string& b) {
                         return CompareKeys(fold, KeyOf(a), KeyOf(b)) < 0;
                     });
}

std::string Translate(const std::string& key) {
    // A key holding "=" can never match: an entry's key ends at its first "=".
    if (key.find('=') != std::string::npos || !TableFold) return key;
    const auto& fold = *TableFold;
    auto it = std::lower_bound(TranslationTable.begin(), TranslationTable.end(), key,
                               [&fold](const std::string& entry, const std::string& k) {
                                   return CompareKeys(fold, KeyOf(entry), k) < 0;
                               });
    if (it == TranslationTable.end() || CompareKeys(fold, KeyOf(*it), key) != 0) return key;
    return it->substr(it->find('=') + 1);
}
