#pragma once

#include "core/Affix.h"
#include "core/LangUnit.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
// CHECKCOMPOUNDTRIPLE, and LONGEST, the longest part). Marker bytes are
// below every letter, so these lines never meet a word.
//
// A word is known when one of the forms that the word list tries (as
// written, in lower case, capitalised) splits into 2 to COMPOUNDWORDMAX
// parts of at least COMPOUNDMIN letters each, the first a begin part, the
// last an end part and any others middle parts, each found exactly as the
// form spells it; with CHECKCOMPOUNDDUP the last part does not repeat the
// one before it (hunspell allows a repeat before the last part), with
// CHECKCOMPOUNDCASE no boundary touches a capital, with
// CHECKCOMPOUNDTRIPLE no boundary makes three equal letters in a row. So a
// capitalised compound is found through its lower-case parts
// ("Sikkerhedskontekst") and a noun compound through its capitalised first
// part ("TITELLEISTE" as "Titelleiste").
//
// The split is a depth-first search from the left; a position from which
// no rest splits is remembered, so a word of n letters costs at most about
// n * n / 2 lookups, each a hash probe of a part copied to a buffer on the
// stack. Words longer than MaxWord are not split.
class TCompoundRule {
public:
    static constexpr char PartBegin = 1;
    static constexpr char PartMiddle = 2;
    static constexpr char PartEnd = 4;
    static constexpr char SettingsMark = 6;
    static constexpr char PartForbidden = 8;
    static constexpr std::size_t MaxWord = 96;

    // Reads the parts file (a missing file gives a rule that knows no
    // compound). Throws EFileError when the file is there but unreadable.
    TCompoundRule(const TLanguage& lang, const std::string& partsPath);
    ~TCompoundRule();
    TCompoundRule(const TCompoundRule&) = delete;
    TCompoundRule& operator=(const TCompoundRule&) = delete;

    // Whether the word, in the language's code page, is a compound of the parts.
    bool Known(std::string_view word) const;

    // Whether the file held any part.
    bool Active() const { return FActive; }
    const TCompoundSettings& Settings() const { return FSettings; }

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
    std::size_t FLongest = MaxWord;
    bool FActive = false;
};
