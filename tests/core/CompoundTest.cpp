/*
 * Tests the compound rule: each test writes a parts file into the language fixture, builds a
 * TCompoundRule from it and compares Known with the expected answer. A parts file is a settings
 * line, then optional replacement and pattern lines, then one line per part and position mark. The
 * parameterised cases vary only the settings and the word against one shared part list. Other
 * tests cover a file that is missing or has no settings line, replacement typos checked against a
 * word list, boundary patterns and the settings line's round trip. The last test checks agreement
 * with the hunspell command on an affix dictionary expanded into parts.
 */
#include "core/Compound.h"

#include "LanguageFixture.h"
#include "TestFiles.h"
#include "core/Affix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of parts given as "Titel/B", "haus/BME" (the marks of their
// positions), or forbidden words as "word/!".
std::string PartLines(const std::vector<std::string>& parts) {
    // Each letter after the slash gives one line of its own, so "haus/BE" yields two lines: haus
    // with PartBegin, then haus with PartEnd. Any letter other than B, M or E becomes
    // PartForbidden, which is how "/!" marks a forbidden word.
    std::string text;
    for (const std::string& entry : parts) {
        const std::size_t slash = entry.find('/');
        const std::string part = entry.substr(0, slash);
        for (char c : entry.substr(slash + 1)) {
            const char mark = c == 'B'   ? TCompoundRule::PartBegin
                              : c == 'M' ? TCompoundRule::PartMiddle
                              : c == 'E' ? TCompoundRule::PartEnd
                                         : TCompoundRule::PartForbidden;
            text += part + mark + "\r\n";
        }
    }
    return text;
}

// A parts file of the settings line and the parts.
void WriteParts(const std::string& path, const std::vector<std::string>& parts,
                const TCompoundSettings& settings) {
    // The settings line must come first; the second argument of SettingsLine is what ParseSettings
    // hands back as the longest value, as the round-trip test below shows with 38.
    WriteFile(path, TCompoundRule::SettingsLine(settings, 40) + "\r\n" + PartLines(parts));
}

// Compounds is always switched on and CheckRep keeps its default, so only the replacement test
// turns that check on.
TCompoundSettings Settings(int min, int wordMax, bool dup, bool checkCase, bool triple) {
    TCompoundSettings s;
    s.Compounds = true;
    s.Min = min;
    s.WordMax = wordMax;
    s.CheckDup = dup;
    s.CheckCase = checkCase;
    s.CheckTriple = triple;
    return s;
}

// Ausgabe/B and leiste/E alone would make Ausgabeleiste, so its "/!" line is what forbids that
// compound; ssen/E and sen/E exist for the triple-letter cases after "haus".
const std::vector<std::string> Parts = {
    "Titel/B",  "leiste/E", "Ausgabe/B", "formate/E", "haus/BE", "schrank/M",
    "tor/E",    "ei/BE",    "Paris/E",   "ball/BE",   "pass/B",  "sort/E",
    "wort/BME", "lang/E",   "Ball/B",    "ssen/E",    "sen/E",   "Ausgabeleiste/!"};

// One parameterised case: its settings are written into the parts file, and Known must equal Known
// for the word.
struct TCompoundCase {
    const char* Name;
    TCompoundSettings Settings;
    std::string Word;
    bool Known;
};

// gtest prints a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TCompoundCase& c, std::ostream* os) {
    *os << c.Name;
}

class CompoundRuleTest : public TLanguageFixture,
                         public ::testing::WithParamInterface<TCompoundCase> {};

TEST_P(CompoundRuleTest, SplitsIntoAllowedParts) {
    const TCompoundCase& c = GetParam();
    // The settings live in the file's first line, so each case rewrites the file before the rule
    // reads it.
    WriteParts(FDir.File("words.parts"), Parts, c.Settings);
    const TCompoundRule rule(*FLang, FDir.File("words.parts"));
    ASSERT_TRUE(rule.Active());
    EXPECT_EQ(c.Known, rule.Known(c.Word));
}

// Min is the shortest part allowed (eiei fails at 3 and passes at 2), and WordMax 0 sets no limit
// on the number of parts, since the six-part ManyParts case passes with it.
const TCompoundSettings Plain = Settings(3, 0, false, false, false);
const TCompoundSettings Min2 = Settings(2, 0, false, false, false);

// Worked cases: hausschranktor is haus(B)+schrank(M)+tor(E), three parts, so WordMax 2 rejects it
// and 3 accepts it. With the triple check, pass+sort puts sss at the boundary and is rejected. In
// hausssen the split haus+ssen also gives sss, while haussen as haus+sen has only ss. The last
// case is a word longer than MaxWord whose parts would otherwise fit.
INSTANTIATE_TEST_SUITE_P(
    Words, CompoundRuleTest,
    ::testing::Values(
        TCompoundCase{"BeginAndEnd", Plain, "Titelleiste", true},
        TCompoundCase{"AllCapitalsThroughTheCapitalisedForm", Plain, "TITELLEISTE", true},
        TCompoundCase{"LowerCaseNeverAsCapitalised", Plain, "titelleiste", false},
        TCompoundCase{"MixedCaseOnlyAsWritten", Plain, "hausTor", false},
        TCompoundCase{"CapitalisedMixedCaseOnlyAsWritten", Plain, "HausTor", false},
        TCompoundCase{"CapitalisedThroughTheLowerCaseForm", Plain, "Haustor", true},
        TCompoundCase{"PartsInTheWrongPlaces", Plain, "leistetitel", false},
        TCompoundCase{"OnePartIsNoCompound", Plain, "haus", false},
        TCompoundCase{"TypoInTheLastPart", Plain, "Titelleste", false},
        TCompoundCase{"LetterAdded", Plain, "Titelleistee", false},
        TCompoundCase{"LettersSwapped", Plain, "Ausgabefromate", false},
        TCompoundCase{"MiddlePart", Plain, "hausschranktor", true},
        TCompoundCase{"MiddlePartLast", Plain, "haustorschrank", false},
        TCompoundCase{"ManyParts", Plain, "wortwortwortwortwortlang", true},
        TCompoundCase{"WordMax", Settings(3, 2, false, false, false), "hausschranktor", false},
        TCompoundCase{"WordMaxReached", Settings(3, 3, false, false, false), "hausschranktor",
                      true},
        TCompoundCase{"PartsBelowCompoundMin", Plain, "eiei", false},
        TCompoundCase{"PartsAtCompoundMin", Min2, "eiei", true},
        TCompoundCase{"RepeatedPartAllowed", Plain, "haushaus", true},
        TCompoundCase{"RepeatedPartForbidden", Settings(3, 0, true, false, false), "haushaus",
                      false},
        TCompoundCase{"RepeatedLastPartForbidden", Settings(3, 0, true, false, false),
                      "hauswortwort", false},
        TCompoundCase{"RepeatedPartBeforeTheLastAllowed", Settings(3, 0, true, false, false),
                      "hauswortwortlang", true},
        TCompoundCase{"RepeatedPartApart", Settings(3, 0, true, false, false), "wortschrankwort",
                      true},
        TCompoundCase{"CapitalAtTheBoundary", Plain, "ballParis", true},
        TCompoundCase{"CapitalAtTheBoundaryChecked", Settings(3, 0, false, true, false),
                      "ballParis", false},
        TCompoundCase{"CapitalsCheckedInTheWordAsWritten", Settings(3, 0, false, true, false),
                      "BALLHAUS", true},
        TCompoundCase{"TripleLetters", Plain, "passsort", true},
        TCompoundCase{"TripleLettersChecked", Settings(3, 0, false, false, true), "passsort",
                      false},
        TCompoundCase{"TripleLettersAfterTheBoundary", Settings(3, 0, false, false, true),
                      "hausssen", false},
        TCompoundCase{"DoubleLettersAtTheBoundary", Settings(3, 0, false, false, true), "haussen",
                      true},
        TCompoundCase{"ForbiddenCompound", Plain, "Ausgabeleiste", false},
        TCompoundCase{"ForbiddenCompoundInCapitals", Plain, "AUSGABELEISTE", false},
        TCompoundCase{"LongerThanTheRuleSplits", Plain,
                      "haus" + std::string(TCompoundRule::MaxWord, 'x') + "tor", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TLanguageFixture, CompoundRuleWithoutItsFileKnowsNoCompound) {
    // Without its file the rule is inactive and refuses everything rather than failing.
    const TCompoundRule missing(*FLang, FDir.File("none.parts"));
    EXPECT_FALSE(missing.Active());
    EXPECT_FALSE(missing.Known("Titelleiste"));
    // A plain word list is no parts file: it lacks the settings line.
    WriteFile(FDir.File("plain.parts"), "Titel\r\nleiste\r\n");
    const TCompoundRule plain(*FLang, FDir.File("plain.parts"));
    EXPECT_FALSE(plain.Active());
    EXPECT_FALSE(plain.Known("Titelleiste"));
}

// A compound one REP replacement away from a word of the list is taken as
// that word mistyped; a run of its parts as well, unless another split
// avoids it. Without the list there is nothing to compare with.
TEST_F(TLanguageFixture, CompoundRuleTakesAReplacementTypoForTheWord) {
    // Min 2 and CheckRep on; the REP pairs are r to l and the anchored foob to fo.
    TCompoundSettings settings = Plain;
    settings.Min = 2;
    settings.CheckRep = true;
    WriteFile(FDir.File("words.parts"),
              TCompoundRule::SettingsLine(settings, 40) + "\r\n" +
                  TCompoundRule::ReplacementLine("r", "l") + "\r\n" +
                  TCompoundRule::ReplacementLine("^foob", "fo") + "\r\n" +
                  PartLines({"foo/BME", "bar/BME", "baz/BME", "foob/B", "arbaz/E"}));
    // The word list the replacements are compared against: foobar becomes foobal under r to l, and
    // foobal is listed, so foobar is rejected in every case form. bazfoobar holds the run foo+bar
    // and is rejected too. barbaz would become balbaz, which is unlisted, so it is accepted.
    WriteFile(DicPath(), "foobal\r\nfoo\r\nbar\r\nfoarbaz\r\n");
    const TLangWordList words(*FLang, false);
    const TCompoundRule rule(*FLang, FDir.File("words.parts"));
    std::vector<std::string> known;
    for (const char* w :
         {"foobar", "Foobar", "FOOBAR", "foobarbaz", "bazfoobar", "barbaz", "foobaz", "bazbarfoo"})
        known.push_back(std::string(w) + (rule.Known(w, &words) ? "+" : "-"));
    // foobarbaz is foob + arbaz, which holds no run that is a typo; an
    // anchored pair (foarbaz) is for suggestions only.
    EXPECT_EQ("foobar- Foobar- FOOBAR- foobarbaz+ bazfoobar- barbaz+ foobaz+ bazbarfoo+",
              Join(known, " "));
    EXPECT_TRUE(rule.Known("foobar"));
}

// No boundary where a pattern's end of one part meets its start of the next.
TEST_F(TLanguageFixture, CompoundRuleKeepsThePatternsApart) {
    // Each PatternLine pairs how one part ends with how the next begins: a k-ending part may not
    // be followed by a part starting with ker, and an r-ending part may not be followed by one
    // starting with ring.
    WriteFile(FDir.File("words.parts"),
              TCompoundRule::SettingsLine(Plain, 40) + "\r\n" +
                  TCompoundRule::PatternLine("k", "ker") + "\r\n" +
                  TCompoundRule::PatternLine("r", "ring") + "\r\n" +
                  PartLines({"brok/BME", "kerk/BME", "lever/BME", "ring/BME", "rover/BME"}));
    const TCompoundRule rule(*FLang, FDir.File("words.parts"));
    std::vector<std::string> known;
    // brokkerk (brok|kerk) and leverring (lever|ring) hit a pattern; brokring passes because brok
    // does not end in r, and kerkleverring fails because its only split includes lever|ring.
    // Brokkerk shows the check also holds for the capitalised form.
    for (const char* w : {"brokkerk", "leverring", "brokring", "kerkbrok", "roverkerk", "Brokkerk",
                          "kerkleverring"})
        known.push_back(std::string(w) + (rule.Known(w) ? "+" : "-"));
    EXPECT_EQ("brokkerk- leverring- brokring+ kerkbrok+ roverkerk+ Brokkerk- kerkleverring-",
              Join(known, " "));
}

TEST(CompoundSettingsLine, RoundTrips) {
    const TCompoundSettings s = Settings(2, 10, true, false, true);
    TCompoundSettings back;
    std::size_t longest = 0;
    // Settings(2, 10, true, false, true) must come back field by field, and 38 comes back as
    // longest.
    ASSERT_TRUE(TCompoundRule::ParseSettings(TCompoundRule::SettingsLine(s, 38), back, longest));
    EXPECT_EQ(38u, longest);
    EXPECT_EQ(2, back.Min);
    EXPECT_EQ(10, back.WordMax);
    EXPECT_TRUE(back.CheckDup);
    EXPECT_FALSE(back.CheckCase);
    EXPECT_TRUE(back.CheckTriple);
    // A line without the leading SettingsMark is refused, and so is a value that is not a number.
    EXPECT_FALSE(TCompoundRule::ParseSettings("COMPOUNDMIN=2", back, longest));
    EXPECT_FALSE(TCompoundRule::ParseSettings(
        std::string(1, TCompoundRule::SettingsMark) + "COMPOUNDMIN=x", back, longest));
}

// An .aff and .dic that compound, made into parts as the stage tool makes
// them; the rule must accept exactly the compounds hunspell accepts.
const char* const CompoundAff = "SET UTF-8\n"
                                "COMPOUNDFLAG Z\nCOMPOUNDBEGIN B\nCOMPOUNDMIDDLE M\n"
                                "COMPOUNDEND E\nCOMPOUNDPERMITFLAG p\nCOMPOUNDFORBIDFLAG x\n"
                                "ONLYINCOMPOUND o\nCHECKCOMPOUNDDUP\nCHECKCOMPOUNDTRIPLE\n"
                                "FORBIDDENWORD !\nCHECKCOMPOUNDREP\nREP 2\nREP i u\nREP ^sort p\n"
                                "CHECKCOMPOUNDPATTERN 1\nCHECKCOMPOUNDPATTERN ot so\n"
                                "PFX U Y 1\nPFX U 0 un .\n"
                                "PFX W Y 1\nPFX W 0 wi/p .\n"
                                "PFX F Y 1\nPFX F 0 fo/xp .\n"
                                "SFX S Y 1\nSFX S 0 s .\n"
                                "SFX P Y 1\nSFX P 0 es/p .\n"
                                "SFX Y Y 1\nSFX Y 0 ey/xp .\n"
                                "SFX J Y 1\nSFX J 0 0/Bop .\n";
// The first line is the entry count hunspell expects, 12 here; the flags after each slash are the
// ones declared in CompoundAff, such as Z for any position and ! for forbidden.
const char* const CompoundDic = "12\nfoot/ZUWFSPY\nball/ZUWSP\ngold/BUS\nfish/ES\ntop/MJ\n"
                                "pass/Z\nsort/Z\nssen/Z\ntree/xZ\ngoldfish/!\ntopfush\npssen\n";
// Words fed to both hunspell and the rule, mixing accepted compounds with affixed, forbidden,
// repeated, triple-letter and pattern-breaking ones.
const char* const CompoundCandidates[] = {
    "football",     "unfootball",     "footunball",   "footballs",  "footsball",   "footesball",
    "footwiball",   "wifootball",     "fofootball",   "footfoball", "footballey",  "footeyball",
    "footballes",   "ballfootball",   "footballball", "footfoot",   "goldfish",    "goldfishs",
    "goldtopfish",  "ungoldfish",     "goldsfish",    "topfish",    "goldtop",     "passsort",
    "sortpass",     "passsen",        "treeball",     "balltree",   "foottopball", "fishgold",
    "topgoldfish",  "goldtoptopfish", "goldfishgold", "Football",   "FOOTBALL",    "sortssen",
    "passsortssen", "sortssenpass",   "goldtopfishs", "footfish",   "footsort",    "sortfoot",
    "ballball",     "footballfoot"};

TEST_F(TLanguageFixture, CompoundRuleAgreesWithHunspell) {
    // Skipped rather than failed when the hunspell command cannot be run.
    if (std::system("hunspell -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "hunspell not installed";
    const TAffixDictionary dic(CompoundAff, CompoundDic);
    std::vector<std::string> parts;
    dic.Expand({}, [&](const TExpandedForm& f) {
        std::string entry(f.Word);
        entry += "/";
        if (f.Forbidden) entry += "!";
        if (f.Positions & CompoundBegin) entry += "B";
        if (f.Positions & CompoundMiddle) entry += "M";
        if (f.Positions & CompoundEnd) entry += "E";
        // A form with no position mark and not forbidden leaves the entry ending in '/', and is
        // not written as a part.
        if (entry.back() != '/') parts.push_back(entry);
        return true;
    });
    std::string list;
    dic.Expand({}, [&](const TExpandedForm& f) {
        // A second pass over the same forms builds the plain word list from every form that stands
        // alone and is not forbidden.
        if (f.Standalone && !f.Forbidden) list += std::string(f.Word) + "\r\n";
        return true;
    });
    WriteFile(DicPath(), list);
    const TLangWordList words(*FLang, false);
    // The settings, REP pairs and compound patterns all come from the affix dictionary, in the
    // order a parts file needs.
    std::string partsText = TCompoundRule::SettingsLine(dic.Compounds(), 40) + "\r\n";
    for (const auto& [from, to] : dic.Replacements())
        partsText += TCompoundRule::ReplacementLine(from, to) + "\r\n";
    for (const auto& [end, begin] : dic.CompoundPatterns())
        partsText += TCompoundRule::PatternLine(end, begin) + "\r\n";
    WriteFile(FDir.File("words.parts"), partsText + PartLines(parts));
    const TCompoundRule rule(*FLang, FDir.File("words.parts"));

    WriteFile(FDir.File("c.aff"), CompoundAff);
    WriteFile(FDir.File("c.dic"), CompoundDic);
    std::string input;
    for (const char* w : CompoundCandidates)
        input += std::string(w) + "\n";
    WriteFile(FDir.File("in"), input);
    // -d takes the path without extension and reads c.aff and c.dic; -l prints each rejected input
    // word on its own line, which becomes the rejected set below.
    ASSERT_EQ(0, std::system(("hunspell -i UTF-8 -d " + FDir.File("c") + " -l <" + FDir.File("in") +
                              " >" + FDir.File("out"))
                                 .c_str()));
    std::istringstream out(ReadFile(FDir.File("out")));
    std::set<std::string> rejected;
    for (std::string line; std::getline(out, line);)
        rejected.insert(line);
    std::vector<std::string> disagree;
    for (const char* w : CompoundCandidates) {
        // A candidate counts as known if the list holds it or the rule accepts it against that
        // list; a disagreement is written as +word when only the rule accepts it and -word when
        // only hunspell does.
        const bool known = words.Contains(w) || rule.Known(w, &words);
        if (known != (rejected.count(w) == 0))
            disagree.push_back(std::string(known ? "+" : "-") + w);
    }
    EXPECT_EQ("", Join(disagree, " "));
}

} // namespace
