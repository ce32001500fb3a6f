#pragma once

#include "core/Affix.h"
#include "core/LangUnit.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Compounds of a language that joins words ("Titel" + "leiste"), known by a
// rule instead of a list of every compound.
//
// The parts come from a second dictionary file, <Language>.parts, in the
// language's code page and read as any dictionary is (so it is mapped from
// its compiled cache after the first load). Each line is a form followed by
// one marker byte: PartBegin, PartMiddle or PartEnd for where the form may
// stand in a compound (a form with several positions has a line for each,
// so every question is one lookup), or PartForbidden for a word that is
// never accepted, not even as a compound. One line starts with SettingsMark
// and holds the .aff's settings as "KEY=value" words separated by blanks
// (COMPOUNDMIN, COMPOUNDWORDMAX, CHECKCOMPOUNDDUP, CHECKCOMPOUNDCASE,
// CHECKCOMPOUNDTRIPLE, CHECKCOMPOUNDREP, and LONGEST, the longest part).
// With CHECKCOMPOUNDREP, each REP pair of the .aff is a line of its own:
// ReplacementMark, "from", ReplacementSeparator, "to"; each pattern of
// CHECKCOMPOUNDPATTERN likewise, with PatternMark. Marker bytes are below
// every letter, so these lines never meet a word.
//
// A word is known when one of its forms (as written; a capitalised word
// also in lower case; a word in capitals also in lower case and
// capitalised) splits into 2 to COMPOUNDWORDMAX parts of at least
// COMPOUNDMIN letters each, the first a begin part, the last an end part and
// any others middle parts, each found exactly as the form spells it. With
// CHECKCOMPOUNDDUP the last part does not repeat the one before it (hunspell
// allows a repeat before the last part); with CHECKCOMPOUNDCASE no boundary
// touches a capital; with CHECKCOMPOUNDTRIPLE no boundary makes three equal
// letters in a row; at no boundary do a pattern's letters meet ("brok" +
// "kerk" for "k" "ker"); with CHECKCOMPOUNDREP no run of two or more parts
// is one REP replacement away from a word of the list ("afladt" is "afledt"
// mistyped, not "af" + "ladt"). So a capitalised compound is found through
// its lower-case parts ("Sikkerhedskontekst") and a noun compound in
// capitals through its capitalised first part ("TITELLEISTE" as
// "Titelleiste"). Unlike a word of the list, a compound in lower case is not
// taken as a capitalised one ("titelleiste") nor one in mixed case as
// another ("hausTor"): that would let through typos that hunspell flags.
//
// The split is a depth-first search from the left; a position from which
// no rest splits is remembered, so a word of n letters costs at most about
// n * n / 2 lookups (and never more than a few thousand), each a hash probe
// of a part copied to a buffer on the stack; nothing is allocated. Words
// longer than MaxWord are not split.
class TCompoundRule {
public:
    static constexpr char PartBegin = 1;
    static constexpr char PartMiddle = 2;
    static constexpr char PartEnd = 4;
    static constexpr char ReplacementMark = 5;
    static constexpr char ReplacementSeparator = 0x1F;
    static constexpr char SettingsMark = 6;
    static constexpr char PatternMark = 7;
    static constexpr char PartForbidden = 8;
    static constexpr std::size_t MaxWord = 96;

    // Reads the parts file (a missing file gives a rule that knows no
    // compound). Throws EFileError when the file is there but unreadable.
    TCompoundRule(const TLanguage& lang, const std::string& partsPath);
    ~TCompoundRule();
    TCompoundRule(const TCompoundRule&) = delete;
    TCompoundRule& operator=(const TCompoundRule&) = delete;

    // Whether the word, in the language's code page, is a compound of the
    // parts. words is the language's list, which CHECKCOMPOUNDREP asks.
    bool Known(std::string_view word, const TLangWordList* words = nullptr) const;

    // Whether the file held any part.
    bool Active() const { return FActive; }
    const TCompoundSettings& Settings() const { return FSettings; }

    // The REP and CHECKCOMPOUNDPATTERN lines of the parts file.
    static std::string ReplacementLine(std::string_view from, std::string_view to);
    static std::string PatternLine(std::string_view end, std::string_view begin);
    // The settings line of the parts file, SettingsMark first, and back.
    static std::string SettingsLine(const TCompoundSettings& settings, std::size_t longest);
    static bool ParseSettings(std::string_view line, TCompoundSettings& settings,
                              std::size_t& longest);

private:
    class TSearch;

    const TLanguage& FLang;
    // The language with the parts file as its dictionary, which the list reads.
    TLanguage FPartsLang;
    std::unique_ptr<TLangWordList> FParts;
    TCompoundSettings FSettings;
    // The REP pairs without anchors.
    struct TReplacement {
        std::string From, To;
    };
    std::vector<TReplacement> FReplacements;
    // The CHECKCOMPOUNDPATTERN pairs: the end of one part, the start of the next.
    std::vector<std::pair<std::string, std::string>> FPatterns;
    std::size_t FLongest = MaxWord;
    bool FActive = false;
};
