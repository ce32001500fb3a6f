#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A dictionary in the affix format (an .aff file of rules, a .dic file of
// stems with flags) read and expanded to the full forms it accepts.
//
// Each stem yields itself, itself with each suffix and each prefix its flags
// name, a prefix and a suffix together when both allow the cross product,
// and a second suffix that the first one's continuation flags name
// (twofold: never deeper). A prefix's continuation flags may grant suffixes,
// and a suffix's may grant prefixes. A form carries the flags of its stem
// and of its affixes' continuations; from them follow whether it is a word
// on its own (NEEDAFFIX: some affix of the form must lack it; CIRCUMFIX: a
// suffix that has it needs a prefix that has it; ONLYINCOMPOUND: only
// inside compounds; FORBIDDENWORD: rejected outright) and where it may
// stand in a compound: a prefix only on the first part and a suffix only
// on the last, unless the affix carries COMPOUNDPERMITFLAG; an affix with
// COMPOUNDFORBIDFLAG keeps its form off the first and middle parts, and a
// prefix with it off the last as well. These rules are those the hunspell
// program applies when it checks a word (compared case by case with it).
//
// Conditions and strip/add work on code points, so the texts are UTF-8 (the
// caller decodes the SET encoding). Flags may be single characters, pairs
// (FLAG long), numbers (FLAG num) or code points (FLAG UTF-8), and AF
// aliases. IGNORE characters are removed from stems and additions; OCONV is
// applied to every form, since the forms are what a text spells. ICONV only
// maps what a reader types (’ for ') and is left to the reader; COMPOUNDRULE
// (numerals), morphology (AM and fields after a word) and suggestion
// settings are not used; REP is read for CHECKCOMPOUNDREP (a pair that is
// not UTF-8 is left out).
//
// The cost is linear in the forms made. Some dictionaries make tens of
// millions (Italian, Hungarian, Basque); a caller may stop the expansion,
// leave out the affixes of elisions that its reader splits off, and cut the
// twofold suffixes or the cross products (TExpandOptions).

// A broken affix or dictionary file: "<name>:<line>: <what>".
class EAffixError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a form may stand in a compound, as bits.
enum TCompoundPosition : std::uint8_t {
    CompoundBegin = 1,
    CompoundMiddle = 2,
    CompoundEnd = 4,
};

// The compound settings of an .aff file.
struct TCompoundSettings {
    // A compound flag of any kind is set.
    bool Compounds = false;
    // Letters a part needs at least (COMPOUNDMIN, 3 when absent).
    int Min = 3;
    // Parts at most (COMPOUNDWORDMAX); 0 for no limit.
    int WordMax = 0;
    bool CheckDup = false;
    bool CheckCase = false;
    bool CheckTriple = false;
    // CHECKCOMPOUNDREP: a compound that one REP replacement makes a word is
    // taken as a typo of that word.
    bool CheckRep = false;
};

// One form as Expand hands it over.
struct TExpandedForm {
    // UTF-8; valid during the call only.
    std::string_view Word;
    // A word on its own, not only inside compounds.
    bool Standalone = false;
    // TCompoundPosition bits.
    std::uint8_t Positions = 0;
    // A form the dictionary forbids: accepted neither alone nor as a compound.
    bool Forbidden = false;
};

// What a caller may cut when a dictionary makes too many forms.
struct TExpandOptions {
    // 2 allows a suffix after a suffix, 1 only one suffix.
    int MaxSuffixes = 2;
    // A prefix and a suffix together.
    bool CrossProducts = true;
    // Elided words the reader splits off itself (l'homme looked up as
    // homme): a prefix whose addition begins with one, or a suffix whose
    // addition ends with one, is not applied. Compared in lower case, with
    // the right single quotation mark as the apostrophe; UTF-8.
    std::vector<std::string> Elisions;
};

struct TExpandResult {
    // Stems expanded and forms handed over.
    std::size_t Stems = 0;
    std::size_t Forms = 0;
    // False when the caller stopped it.
    bool Complete = true;
};

class TAffixDictionary {
public:
    // The SET encoding named in the raw bytes of an .aff file ("UTF-8",
    // "ISO8859-1", ...); ISO8859-1 when it names none.
    static std::string Encoding(std::string_view aff);

    // Both texts in UTF-8; the names are used in messages. Throws EAffixError
    // for a broken .aff, or a .dic without its count line or not in UTF-8;
    // a .dic line with malformed flags is left out (SkippedLines).
    TAffixDictionary(std::string_view aff, std::string_view dic, const std::string& affName = "aff",
                     const std::string& dicName = "dic");

    const TCompoundSettings& Compounds() const { return FCompounds; }
    std::size_t StemCount() const { return FStems.size(); }
    // The REP table (typical typos, "from" -> "to", "^" and "$" anchoring
    // "from" at the word's ends, "_" in "to" a blank), in UTF-8.
    const std::vector<std::pair<std::string, std::string>>& Replacements() const {
        return FReplacements;
    }
    // CHECKCOMPOUNDPATTERN's pairs of letters: no part that ends with the
    // first may come before one that begins with the second ("brok" +
    // "kerk"). Patterns of flags are not read.
    const std::vector<std::pair<std::string, std::string>>& CompoundPatterns() const {
        return FPatterns;
    }
    // The .dic lines left out because their flags are malformed, and the
    // message of the first.
    const std::vector<std::size_t>& SkippedLines() const { return FSkipped; }
    const std::string& SkippedExample() const { return FSkippedExample; }

    // Calls onForm for every form, a form once for each way it is made,
    // until onForm returns false.
    TExpandResult Expand(const TExpandOptions& options,
                         const std::function<bool(const TExpandedForm&)>& onForm) const;

    using TFlag = std::uint32_t;

private:
    // What a flag set means to the rules, as bits.
    enum : std::uint16_t {
        HasForbidden = 1,
        HasNeedAffix = 2,
        HasOnlyInCompound = 4,
        HasCircumfix = 8,
        HasCompoundFlag = 16,
        HasBegin = 32,
        HasMiddle = 64,
        HasEnd = 128,
        HasPermit = 256,
        HasForbidCompound = 512,
    };

    struct TCharClass {
        bool Any = false;
        bool Negate = false;
        std::u32string Chars;
        bool Matches(char32_t c) const {
            return Any || (Chars.find(c) != std::u32string::npos) != Negate;
        }
    };
    struct TClass;
    struct TRule {
        std::u32string Strip, Add;
        std::vector<TCharClass> Condition;
        std::vector<TFlag> Cont;
        std::uint16_t Special = 0;
        bool Cross = false;
        // The classes the continuation flags name.
        std::vector<const TClass*> ContSuffixes, ContPrefixes;
    };
    struct TClass {
        bool Prefix = false;
        bool Cross = false;
        std::vector<TRule> Rules;
    };
    struct TFlagSet {
        std::vector<TFlag> Flags;
        std::uint16_t Special = 0;
        std::vector<const TClass*> Suffixes, Prefixes;
    };
    struct TStem {
        std::u32string Word;
        std::uint32_t FlagSet = 0;
    };

    // The flags of the special keywords; NoFlag when unset.
    static constexpr TFlag NoFlag = 0xFFFFFFFFu;
    struct TSpecialFlags {
        TFlag Forbidden = NoFlag, NeedAffix = NoFlag, OnlyInCompound = NoFlag, Circumfix = NoFlag,
              CompoundFlag = NoFlag, Begin = NoFlag, Middle = NoFlag, End = NoFlag, Permit = NoFlag,
              ForbidCompound = NoFlag;
    };

    enum class TFlagType { Char, Long, Num, Utf8 };

    class TExpander;

    // A line of a file, for messages; made into text only for one.
    struct TPlace {
        const std::string& Name;
        std::size_t Line;
        std::string Text() const;
    };

    void ReadAffixes(std::string_view aff, const std::string& name);
    void ReadStems(std::string_view dic, const std::string& name);
    // The flags of a flag field (or an AF alias number).
    std::vector<TFlag> ParseFlags(std::u32string_view field, const TPlace& where) const;
    TFlag ParseFlag(std::u32string_view field, const TPlace& where) const;
    // Flags one character wide (default or FLAG UTF-8).
    std::vector<TFlag> CharFlags(std::u32string_view field) const;
    std::uint16_t SpecialBits(const std::vector<TFlag>& flags) const;
    std::u32string WithoutIgnored(std::u32string s) const;
    // Appends a form as UTF-8 after OCONV.
    void AppendOutput(std::u32string_view form, std::string& out) const;
    // Links rules and flag sets to the classes their flags name.
    void Link();

    TFlagType FFlagType = TFlagType::Char;
    // The files were UTF-8 before the caller decoded them, so a default flag is a byte.
    bool FUtf8Source = false;
    TSpecialFlags FSpecial;
    TCompoundSettings FCompounds;
    bool FFullStrip = false;
    std::u32string FIgnore;
    std::vector<std::pair<std::u32string, std::u32string>> FOconv;
    std::vector<std::pair<std::string, std::string>> FReplacements, FPatterns;
    std::vector<std::vector<TFlag>> FAliases;
    std::unordered_map<TFlag, TClass> FPrefixes, FSuffixes;
    std::vector<TFlagSet> FFlagSets;
    std::vector<TStem> FStems;
    std::vector<std::size_t> FSkipped;
    std::string FSkippedExample;
};
