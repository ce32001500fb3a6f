/*
 * Keeps per-language session state. IgnoreAll and ReplaceAll fill a set and a map with a word and
 * the letter-case forms it stands for, through ForEachForm. Add and Delete pass dictionary changes
 * on to the TLangWordList and push them onto a stack that Undo pops. TSessionLists finds sessions
 * by language name and rebinds each one to the TLanguage it is given on every lookup.
 */
#include "core/SessionLists.h"

#include "core/LangUnit.h"

// The whole word is lowered, then its first byte goes through UpMap: "tEH" gives "teh", then
// "Teh".
std::string TLanguageSession::Capitalised(const std::string& word) const {
    std::string form = FLang->ToLower(word);
    if (!form.empty())
        form[0] = static_cast<char>(FLang->UpMap[static_cast<unsigned char>(form[0])]);
    return form;
}

template <class TInsert>
void TLanguageSession::ForEachForm(const std::string& word, const std::string& value,
                                   TInsert insert) const {
    insert(word, value);
    // A lower-case word stands for its capitalised and upper-case forms too,
    // a capitalised one for its upper-case form.
    const bool lower = FLang->ToLower(word) == word;
    if (lower) insert(Capitalised(word), Capitalised(value));
    // "Teh" adds only "TEH"; "TEH" is neither lower nor capitalised, so it adds nothing.
    if (lower || Capitalised(word) == word) insert(FLang->ToUpper(word), FLang->ToUpper(value));
}

void TLanguageSession::IgnoreAll(const std::string& word) {
    if (word.empty()) return;
    ForEachForm(word, word,
                [this](const std::string& form, const std::string&) { FIgnored.insert(form); });
}

bool TLanguageSession::IsIgnored(const std::string& word) const {
    return !FIgnored.empty() && FIgnored.count(word) != 0;
}

void TLanguageSession::ReplaceAll(const std::string& word, const std::string& replacement) {
    if (word.empty()) return;
    FReplacements[word] = replacement;
    // An explicit entry wins over a form derived from another.
    ForEachForm(word, replacement, [this](const std::string& form, const std::string& value) {
        // emplace leaves existing keys: after ReplaceAll("Teh","X"), ReplaceAll("teh","the") keeps
        // "Teh" mapped to "X".
        FReplacements.emplace(form, value);
    });
}

bool TLanguageSession::Replacement(const std::string& occurrence, std::string& replacement) const {
    const auto it = FReplacements.find(occurrence);
    if (it == FReplacements.end()) return false;
    replacement = it->second;
    return true;
}

int TLanguageSession::Add(TLangWordList& list, const std::string& word) {
    const int index = list.Add(word);
    // Only a word the list took is recorded, so Undo never deletes a word that was already there.
    if (index >= 0) FChanges.push_back({true, word});
    return index;
}

void TLanguageSession::Delete(TLangWordList& list, int index) {
    if (index < 0 || index >= list.GetCount()) return;
    std::string word = list.Get(index);
    list.Delete(index);
    FChanges.push_back({false, std::move(word)});
}

std::string TLanguageSession::Undo(TLangWordList& list) {
    if (FChanges.empty()) return "";
    const TChange change = FChanges.back();
    FChanges.pop_back();
    if (change.Added) {
        const int index = list.Find(change.Word);
        // Find gives a lower bound, so the equality check skips a word that is gone.
        if (index < list.GetCount() && list.Get(index) == change.Word) list.Delete(index);
    } else {
        list.Add(change.Word);
    }
    return change.Word;
}

TLanguageSession& TSessionLists::Of(const TLanguage& lang) {
    auto it = FLanguages.find(lang.Name);
    if (it == FLanguages.end()) it = FLanguages.emplace(lang.Name, TLanguageSession(lang)).first;
    // Every lookup rebinds, since the stored language may have been built anew.
    it->second.Rebind(lang);
    return it->second;
}
