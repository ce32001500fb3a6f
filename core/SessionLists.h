#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TLanguage;
class TLangWordList;

// What the session remembers for one language until the program ends: the
// words accepted by Ignore All, the replacements of Replace All, and the
// dictionary changes that Undo can take back. Words are bytes of the
// language's code page.
class TLanguageSession {
public:
    explicit TLanguageSession(const TLanguage& lang) : FLang(&lang) {}

    // Accepts word and the forms Replace All would replace: "teh" also
    // covers "Teh" and "TEH", "Teh" covers "TEH".
    void IgnoreAll(const std::string& word);
    bool IsIgnored(const std::string& word) const;
    bool HasIgnored() const { return !FIgnored.empty(); }

    // Every later occurrence of word becomes replacement: word itself, and
    // its capitalised and upper-case forms, which get the same form of the
    // replacement. An empty word is refused.
    void ReplaceAll(const std::string& word, const std::string& replacement);
    // The replacement of an occurrence, in its letter case; false when the
    // occurrence has none.
    bool Replacement(const std::string& occurrence, std::string& replacement) const;
    bool HasReplacements() const { return !FReplacements.empty(); }

    // Adds or deletes through the list, remembering the change for Undo.
    // Add's and Delete's results, as the list gives them.
    int Add(TLangWordList& list, const std::string& word);
    void Delete(TLangWordList& list, int index);
    bool CanUndo() const { return !FChanges.empty(); }
    // Takes the latest change back in list (which writes it to its journal
    // like any change); the word it concerned, or "" when there was none.
    // A change the list no longer shows (the word was added or deleted
    // again meanwhile) is dropped without effect.
    std::string Undo(TLangWordList& list);

    // The session keeps the language it was made for; a language built
    // anew (a switch back) takes its place.
    void Rebind(const TLanguage& lang) { FLang = &lang; }

private:
    // Lower case but the first letter.
    std::string Capitalised(const std::string& word) const;
    // Calls insert(form, value in that form) for word and the letter-case
    // forms it stands for.
    template <class TInsert>
    void ForEachForm(const std::string& word, const std::string& value, TInsert insert) const;

    struct TChange {
        bool Added;
        std::string Word;
    };

    const TLanguage* FLang;
    std::unordered_set<std::string> FIgnored;
    std::unordered_map<std::string, std::string> FReplacements;
    std::vector<TChange> FChanges;
};

// The session lists of every language used since the program started, by
// language name.
class TSessionLists {
public:
    // The session of lang, made on first use.
    TLanguageSession& Of(const TLanguage& lang);

private:
    std::map<std::string, TLanguageSession> FLanguages;
};
