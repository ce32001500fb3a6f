#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TLanguage;

// One word cut out of a text: the bytes [Start, End), and whether it is known.
struct TWordSpan {
    std::size_t Start = 0;
    std::size_t End = 0;
    bool Known = false;
};

// How words are cut out of a text, beyond the maximal runs of letters.
//
// An edge mark is a letter of the language that has no case and is neither a
// letter nor a digit in its code page (the apostrophe, the right single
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
    // Whether a word is known (the dictionary, the words accepted for the session).
    using TKnown = std::function<bool(const std::string& word)>;

    // Without a language nothing is a letter; without known every word is unknown.
    TWordCutter(const TLanguage* lang, TKnown known);

    bool IsLetter(unsigned char b) const { return FLetter[b]; }
    bool IsEdgeMark(unsigned char b) const { return FEdgeMark[b]; }
    // Blanks and line breaks, which end every word and address.
    bool IsBlank(unsigned char b) const { return FBlank[b]; }

    // The next word that begins at or after pos; pos moves past the run it
    // came from. False when the text holds no more words. pos counts as the
    // start of a token (a place where an address may begin) only when it is
    // 0 or follows a blank: see SkipAddress for a scan that begins inside one.
    bool NextWord(std::string_view text, std::size_t& pos, TWordSpan& word) const;

    // The run of letters [start, end) narrowed to its word; false when the
    // run holds edge marks only.
    bool CutRun(std::string_view text, std::size_t start, std::size_t end, TWordSpan& word) const;

    // Where a scan that begins at pos goes on: past the address pos stands
    // in, else pos itself.
    std::size_t SkipAddress(std::string_view text, std::size_t pos) const;

private:
    // The end of the blank-separated token that begins at pos, and whether it
    // is an address as a whole.
    std::size_t TokenEnd(std::string_view text, std::size_t pos, bool& address) const;
    bool IsAddress(std::string_view token) const;
    bool Holds(std::string_view text, std::size_t start, std::size_t end) const;

    std::array<bool, 256> FLetter{};
    std::array<bool, 256> FEdgeMark{};
    std::array<bool, 256> FBlank{};
    // Quotes and brackets before an address; the same and sentence
    // punctuation after it.
    std::array<bool, 256> FOpening{};
    std::array<bool, 256> FClosing{};
    TKnown FKnown;
    // Reused for the candidates, so a word costs no allocation.
    mutable std::string FCandidate;
};
