#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TLanguage;

// One word cut out of a text: the bytes [Start, End), and whether it is known.
struct TWordSpan {
    std::size_t Start = 0;
    std::size_t End = 0;
    bool Known = false;
};

// How words are cut out of a text and looked up, beyond the maximal runs of
// letters. The text is a word view (platform/CodePage.h): one byte per
// character, with markers for what the code page cannot write.
//
// A word is a run of letters of the language, of letters of other scripts
// or that the code page lacks (a Latin look-alike in a Cyrillic word, an
// accented letter the alphabet lacks), of digits and of marks ignored
// inside words (combining accents, soft hyphens). A run with a digit
// (MP3, x86, H2O) is skipped, as is a run without a letter of the language
// (a word of another script). A run with a letter the language lacks is one
// word, reported whole, never as fragments: it is a foreign name or a typing
// slip, and either way the whole word is what the user must see.
//
// A word is looked up as its lookup form: marks left out, ligatures spelt
// out, the right single quotation mark as the apostrophe where the
// apostrophe is a letter (also as it stands, where it is one itself). When
// that fails: a word of capitals with the language's CapitalSpellings
// ("SS" for "\xDF": STRASSE), a word beginning with one of its
// CapitalDigraphs ("IJ": IJSLAND for IJsland), and a word joined to an
// elided one by an apostrophe (l'homme, porta'l) as the word without it.
// When only the rest is unknown, the rest is the word reported: the editor
// selects it, so that Replace, Add and the suggestions act on the word
// itself and keep the elision ("l'" stays in front of the corrected word,
// and Add stores the word that all elisions share).
//
// An edge mark is a letter of the language that has no case and is neither
// a letter nor a digit by Unicode (the apostrophe, the right single
// quotation mark). At the start or end of a run it belongs to the word only
// when the word is known with it ("'tis"), so quotes around a word are not
// part of it; a run of edge marks alone is no word. Marks inside a run
// ("don't") always stay.
//
// A web address (scheme://..., www....), an e-mail address or a path (two or
// more '/'-separated parts) is skipped as a whole: it is a blank-separated
// token, apart from the quotes, brackets and sentence punctuation around it.
class TWordCutter {
public:
    // Whether a word (its lookup form) is known (the dictionary, the words
    // accepted for the session).
    using TKnown = std::function<bool(const std::string& word)>;

    // Without a language nothing is a letter; without known every word is unknown.
    TWordCutter(const TLanguage* lang, TKnown known);

    bool IsLetter(unsigned char b) const { return (FClass[b] & (Letter | Edge)) != 0; }
    // A byte that a run of a word may hold: a letter, a digit, a mark.
    bool IsWordByte(unsigned char b) const { return (FClass[b] & InWord) != 0; }
    bool IsEdgeMark(unsigned char b) const { return (FClass[b] & Edge) != 0; }
    // Blanks and line breaks, which end every word and address.
    bool IsBlank(unsigned char b) const { return FBlank[b]; }

    // The next word that begins at or after pos; pos moves past the run it
    // came from. False when the text holds no more words. pos counts as the
    // start of a token (a place where an address may begin) only when it is
    // 0 or follows a blank: see SkipAddress for a scan that begins inside one.
    bool NextWord(std::string_view text, std::size_t& pos, TWordSpan& word) const;

    // The run of word bytes [start, end) narrowed to its word; false when
    // the run is no word (edge marks alone, a digit, no letter of the
    // language).
    bool CutRun(std::string_view text, std::size_t start, std::size_t end, TWordSpan& word) const;

    // Where a scan that begins at pos goes on: past the address pos stands
    // in, else pos itself.
    std::size_t SkipAddress(std::string_view text, std::size_t pos) const;

    // Whether the whole of s is one word by the cut's rules (its edge marks
    // apart), known or not.
    bool IsWord(std::string_view s) const;
    // The form in which a word of the text is looked up, added, accepted
    // for the session and shown in the word browser: marks left out,
    // ligatures spelt out, folds applied, a letter the code page lacks '?'.
    std::string LookupForm(std::string_view word) const;
    void LookupForm(std::string_view word, std::string& form) const {
        Fold(word, 0, word.size(), form);
    }

private:
    enum : std::uint8_t {
        // A letter of the language (as looked up), apart from the edge marks.
        Letter = 1,
        Edge = 2,
        // Left out of the lookup form.
        Mark = 4,
        // A letter, but none of the language.
        Foreign = 8,
        Digit = 16,
        // Looked up as another byte, as other bytes or as none.
        Folded = 32,
        // Not a letter of the language as it stands: a word holding it is
        // looked up only in its lookup form.
        Stranger = 64,
        InWord = Letter | Edge | Mark | Foreign | Digit
    };

    // The word of a run with a letter of the language and no digit.
    bool Cut(std::string_view text, std::size_t start, std::size_t end, unsigned flags,
             TWordSpan& word) const;
    // Whether [start, end) is known; flags are those of its run.
    bool Holds(std::string_view text, std::size_t start, std::size_t end, unsigned flags) const;
    bool HoldsFolded(std::string_view text, std::size_t start, std::size_t end,
                     unsigned flags) const;
    // A plain copy into the kept buffer: an assignment would take the path
    // that allows for overlapping text, at every word.
    void SetCandidate(const char* bytes, std::size_t size) const {
        FCandidate.clear();
        FCandidate.append(bytes, size);
    }
    void Fold(std::string_view text, std::size_t start, std::size_t end, std::string& out) const;
    // The forms of the lookup form in FCandidate that the language's
    // capital spellings and digraphs give.
    bool HoldsOtherForm() const;
    bool HoldsSpelling(const std::string& word) const;
    // A word joined to an elided one: whether it is known, else the part
    // to report; false when no listed elision joins it.
    bool CutElision(std::string_view text, std::size_t start, std::size_t end, unsigned flags,
                    TWordSpan& word) const;
    bool Listed(const std::vector<std::string>& list, std::string_view text, std::size_t start,
                std::size_t end) const;
    // [start, end) without edge marks at its ends.
    void Trim(std::string_view text, std::size_t& start, std::size_t& end) const {
        while (start < end && (FClass[static_cast<unsigned char>(text[start])] & Edge))
            ++start;
        while (end > start && (FClass[static_cast<unsigned char>(text[end - 1])] & Edge))
            --end;
    }
    bool HasLetter(std::string_view text, std::size_t start, std::size_t end) const;

    // The end of the blank-separated token that begins at pos, and whether it
    // is an address as a whole.
    std::size_t TokenEnd(std::string_view text, std::size_t pos, bool& address) const;
    bool IsAddress(std::string_view token) const;

    const TLanguage* FLang;
    std::array<std::uint8_t, 256> FClass{};
    // A letter or an edge mark looked up as it stands.
    std::array<bool, 256> FPlain{};
    // The byte as looked up.
    std::array<unsigned char, 256> FFold{};
    std::array<bool, 256> FBlank{};
    // Quotes and brackets before an address; the same and sentence
    // punctuation after it.
    std::array<bool, 256> FOpening{};
    std::array<bool, 256> FClosing{};
    // Lookup forms of the elided words before a word ("l'") and after it ("'n").
    std::vector<std::string> FElidedBefore;
    std::vector<std::string> FElidedAfter;
    TKnown FKnown;
    // Reused for the candidates, so a word costs no allocation.
    mutable std::string FCandidate;
    mutable std::string FVariant;
};
