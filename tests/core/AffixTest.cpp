/*
 * Tests TAffixDictionary, a reader of hunspell-style .aff and .dic text, by expanding each stem
 * into every form its rules allow and comparing the sorted set with an expected string. A fixture
 * table covers stripping, conditions, cross products, twofold suffixes, need-affix, circumfix,
 * forbidden and only-in-compound flags, flag formats and conversions. Further tests read compound
 * settings, stop expansion early, reject broken files with file and line, skip malformed
 * dictionary lines and detect the encoding. When the hunspell program is installed, the last test
 * checks that it accepts exactly the standalone, non-forbidden forms among those forms and near
 * misses.
 */
#include "core/Affix.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The forms of a dictionary, sorted, each once: "word" for a word on its
// own, "(word)" for one only inside compounds, "/BME" after it for the
// compound positions it may take, "!word" for a forbidden form.
std::string Forms(const std::string& aff, const std::string& dic, TExpandOptions options = {}) {
    // The set both sorts the forms and merges a form reached along more than one rule path.
    std::set<std::string> forms;
    // The callback returns true so that expansion runs to the end.
    TAffixDictionary(aff, dic).Expand(options, [&](const TExpandedForm& f) {
        std::string text(f.Word);
        // A forbidden form is recorded with its mark alone, without the parentheses or position
        // letters.
        if (f.Forbidden) {
            forms.insert("!" + text);
            return true;
        }
        if (!f.Standalone) text = "(" + text + ")";
        // Positions is a bit set, and its letters always print in B, M, E order, so foot with
        // every bit set prints as foot/BME.
        if (f.Positions) {
            text += "/";
            if (f.Positions & CompoundBegin) text += "B";
            if (f.Positions & CompoundMiddle) text += "M";
            if (f.Positions & CompoundEnd) text += "E";
        }
        forms.insert(text);
        return true;
    });
    // Joining the sorted set gives one comparable string, for example "cat cats day days skies
    // sky" for the first fixture.
    return Join(std::vector<std::string>(forms.begin(), forms.end()), " ");
}

// One fixture: Name labels the gtest row, and Forms is the exact string Forms() must return for
// Aff and Dic.
struct TAffixCase {
    const char* Name;
    std::string Aff;
    std::string Dic;
    std::string Forms;
};

// Lets gtest print a failing parameter by its name instead of dumping the whole struct.
void PrintTo(const TAffixCase& c, std::ostream* os) {
    *os << c.Name;
}

class AffixForms : public ::testing::TestWithParam<TAffixCase> {};

// Each parameter is expanded with the default options.
TEST_P(AffixForms, ExpandToTheFormsTheRulesAllow) {
    EXPECT_EQ(GetParam().Forms, Forms(GetParam().Aff, GetParam().Dic));
}

// Each fixture's forms were compared with what `hunspell -l` accepts and
// rejects for the same .aff and .dic (also done by HunspellAgrees below).
const TAffixCase AffixCases[] = {
    {"SuffixStripAddAndConditions",
     "SFX S Y 3\n"
     "SFX S y ies [^aeiou]y\n"
     "SFX S 0 s [aeiou]y\n"
     "SFX S 0 s [^y]\n",
     "3\nsky/S\nday/S\ncat/S\n", "cat cats day days skies sky"},
    {"ConditionLongerThanTheStrip",
     "SFX E Y 1\n"
     "SFX E e ing [^e]ke\n",
     "3\nmake/E\nsee/E\nke/E\n", "ke make making see"},
    {"PrefixWithStripAndCondition",
     "PFX R Y 2\n"
     "PFX R 0 re [^e]\n"
     "PFX R e ree e\n",
     "2\nlay/R\nenter/R\n", "enter lay reenter relay"},
    {"CrossProductOnlyWhenBothAllowIt",
     "PFX U Y 1\nPFX U 0 un .\n"
     "PFX N N 1\nPFX N 0 non .\n"
     "SFX D Y 1\nSFX D 0 ed .\n"
     "SFX G N 1\nSFX G 0 ing .\n",
     "2\nlock/UDG\ncount/NDG\n",
     "count counted counting lock locked locking noncount unlock unlocked"},
    {"CyrillicConditionsAreOnLettersNotBytes",
     "SET UTF-8\n"
     "SFX V Y 2\n"
     "SFX V ть ет [ая]ть\n"
     "SFX V ться ется [ая]ться\n",
     "3\nявляться/V\nделать/V\nнести/V\n", "делает делать нести является являться"},
    {"TwofoldSuffixesButNoDeeper",
     "SFX X Y 1\nSFX X 0 able/Y .\n"
     "SFX Y Y 1\nSFX Y 0 s/Z .\n"
     "SFX Z Y 1\nSFX Z 0 ness .\n",
     "1\ndrink/X\n", "drink drinkable drinkables"},
    {"AffixesGrantEachOther",
     "PFX P Y 1\nPFX P 0 un .\n"
     "SFX C Y 1\nSFX C 0 er/P .\n"
     "PFX Q Y 1\nPFX Q 0 re/D .\n"
     "SFX D Y 1\nSFX D 0 ing .\n",
     "2\nwalk/C\nplay/Q\n", "play replay replaying unwalker walk walker"},
    {"NeedAffixWantsOneAffixWithoutIt",
     "NEEDAFFIX h\n"
     "SFX N Y 1\nSFX N 0 n .\n"
     "SFX E Y 1\nSFX E 0 e/h .\n"
     "SFX F Y 1\nSFX F 0 f/Nh .\n"
     "SFX G Y 1\nSFX G 0 g/E .\n"
     "SFX K Y 1\nSFX K 0 k/N .\n"
     "PFX U Y 1\nPFX U 0 un .\n"
     "PFX V Y 1\nPFX V 0 ver/h .\n",
     "3\nkid/NEUV\nfox/FGUV\nrat/hKUV\n",
     "fox foxfn foxg foxge kid kidn ratk ratkn unfox unfoxf unfoxfn unfoxg unfoxge unkid unkide "
     "unkidn unrat unratk unratkn verfoxfn verfoxg verfoxge verkidn verratk verratkn"},
    {"CircumfixSuffixNeedsACircumfixPrefix",
     "CIRCUMFIX f\n"
     "PFX R Y 1\nPFX R 0 ge/f .\n"
     "PFX U Y 1\nPFX U 0 un .\n"
     "SFX T Y 1\nSFX T 0 t/f .\n"
     "SFX N Y 1\nSFX N 0 n .\n"
     "SFX G Y 1\nSFX G 0 g/T .\n",
     "1\nmach/RTNUG\n", "gemach gemacht mach machg machgt machn unmach unmachg unmachgt unmachn"},
    {"ForbiddenWordsAndTheirForms", "FORBIDDENWORD !\nSFX S Y 1\nSFX S 0 s .\n",
     "3\ncat/S\ncatz/!S\ndog\n", "!catz !catzs cat cats dog"},
    {"OnlyInCompoundPassesToItsForms",
     "ONLYINCOMPOUND o\nCOMPOUNDFLAG Z\nSFX N Y 1\nSFX N 0 n .\n"
     "SFX J Y 1\nSFX J 0 0/o .\n",
     "2\nausgabe/NoZ\nbahn/JZ\n", "(ausgabe)/BME (ausgaben)/E (bahn)/E bahn/BME"},
    {"FlagLong",
     "FLAG long\nNEEDAFFIX hh\nSFX Aa Y 1\nSFX Aa 0 s/Bb .\nSFX Bb Y 1\nSFX Bb 0 es .\n",
     "2\nbox/AaBb\nroot/hhAa\n", "box boxes boxs boxses roots rootses"},
    {"FlagNum", "FLAG num\nSFX 101 Y 1\nSFX 101 0 s .\nSFX 7 Y 1\nSFX 7 0 ed/101 .\n",
     "2\nwalk/7,101\ntalk/101\n", "talk talks walk walked walkeds walks"},
    {"FlagUtf8", "SET UTF-8\nFLAG UTF-8\nSFX Ü Y 1\nSFX Ü u ü u\nSFX ß Y 1\nSFX ß 0 ss .\n",
     "1\nmu/Üß\n", "mu muss mü"},
    {"DefaultFlagsOfAUtf8FileAreBytes",
     // "¤" is two bytes, of which the keyword takes the first, as hunspell does.
     "SET UTF-8\nNEEDAFFIX ¤\nSFX A Y 1\nSFX A 0 s .\n", "2\nroot/¤A\nword/A\n",
     "roots word words"},
    {"FlagAliases",
     "AF 2\nAF AB # 1\nAF B # 2\nSFX A Y 1\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 ed/1 .\n",
     "3\nwalk/1\ntalk/2\nhop\n",
     "hop talk talked talkeded talkeds walk walked walkeded walkeds walks"},
    {"IgnoredCharactersLeaveStemsAndAffixes",
     "SET UTF-8\nIGNORE \xCC\x81\nSFX S Y 1\nSFX S \xD0\xB0 \xD1\x8B\xCC\x81 \xD0\xB0\n",
     "1\n\xD0\xBC\xD0\xB0\xCC\x81\xD0\xBC\xD0\xB0/S\n",
     "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0 \xD0\xBC\xD0\xB0\xD0\xBC\xD1\x8B"},
    {"OutputConversion",
     "SET UTF-8\nICONV 2\nICONV ij ĳ\nICONV IJ Ĳ\nOCONV 2\nOCONV ĳ ij\nOCONV Ĳ IJ\n"
     "SFX E Y 1\nSFX E 0 en .\n",
     "2\ntĳd/E\nĲs\n", "IJs tijd tijden"},
    {"DictionaryLineSyntax", "SFX S Y 1\nSFX S 0 s .\n",
     "5\nand\\/or/S\nflower/S po:noun st:flower\n\tcomment line\na cappella\n/ another "
     "comment\n",
     "a cappella and/or and/ors flower flowers"},
    {"FullStripOnlyWhenAsked", "SFX A Y 1\nSFX A go went go\n", "1\ngo/A\n", "go"},
    {"FullStrip", "FULLSTRIP\nSFX A Y 1\nSFX A go went go\n", "1\ngo/A\n", "go went"},
};

// Each fixture becomes its own test named after its Name field, so a failure points at the rule it
// covers. The name generator requires every Name to be a unique valid identifier.
INSTANTIATE_TEST_SUITE_P(Fixtures, AffixForms, ::testing::ValuesIn(AffixCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A prefix begins only the first part and a suffix ends only the last,
// unless it carries the permit flag; an affix with the forbid flag keeps
// its form off the first and middle parts, and a prefix with it off the last.
TEST(AffixCompoundPositions, FollowTheAffixes) {
    // foot carries Z, so it may take any place. Its suffix s lacks the permit flag, so foots may
    // only end a compound (/E), while es carries p and keeps /BME. ey also carries x, which takes
    // away first and middle and leaves /E. The prefix un without p limits unfoot to /B. fo carries
    // x and p, and as a prefix with x it loses the last place as well, so fofoot and its forms
    // show no positions. cowka gains Z from ka but, as a suffixed form, only ends a compound.
    const std::string aff = "COMPOUNDFLAG Z\nCOMPOUNDBEGIN B\nCOMPOUNDEND E\n"
                            "COMPOUNDPERMITFLAG p\nCOMPOUNDFORBIDFLAG x\n"
                            "PFX U Y 1\nPFX U 0 un .\n"
                            "PFX W Y 1\nPFX W 0 wi/p .\n"
                            "PFX F Y 1\nPFX F 0 fo/xp .\n"
                            "SFX S Y 1\nSFX S 0 s .\n"
                            "SFX P Y 1\nSFX P 0 es/p .\n"
                            "SFX Y Y 1\nSFX Y 0 ey/xp .\n"
                            "SFX K Y 1\nSFX K 0 ka/Z .\n";
    const std::string dic = "4\nfoot/ZUWFSPY\ngold/BUS\nfish/E\ncow/K\n";
    EXPECT_EQ("cow cowka/E fish/E fofoot fofootes fofootey fofoots foot/BME footes/BME footey/E "
              "foots/E gold/B golds unfoot/B unfootes/B unfootey unfoots ungold/B ungolds "
              "wifoot/BME wifootes/BME wifootey/E wifoots/E",
              Forms(aff, dic));
}

TEST(AffixCompoundSettings, AreRead) {
    // With no compound keyword, compounding stays off and Min keeps its default of 3.
    const TAffixDictionary plain("SFX A Y 1\nSFX A 0 s .\n", "1\nx\n");
    EXPECT_FALSE(plain.Compounds().Compounds);
    EXPECT_EQ(3, plain.Compounds().Min);
    const TAffixDictionary dic("COMPOUNDMIN 2\nCOMPOUNDWORDMAX 4\nCHECKCOMPOUNDDUP\n"
                               "CHECKCOMPOUNDTRIPLE\nCOMPOUNDEND e\n",
                               "1\nx\n");
    EXPECT_TRUE(dic.Compounds().Compounds);
    EXPECT_EQ(2, dic.Compounds().Min);
    EXPECT_EQ(4, dic.Compounds().WordMax);
    EXPECT_TRUE(dic.Compounds().CheckDup);
    // CheckCase stays false because CHECKCOMPOUNDCASE is absent, while each keyword that is
    // present sets its own field.
    EXPECT_FALSE(dic.Compounds().CheckCase);
    EXPECT_TRUE(dic.Compounds().CheckTriple);
}

TEST(AffixCompoundSettings, KeepTheReplacementsAndTheLetterPatterns) {
    const TAffixDictionary dic("SET UTF-8\nCHECKCOMPOUNDREP\nREP 2\nREP a e\nREP ^ab$ a_b\n"
                               "OCONV 1\nOCONV ĳ ij\n"
                               "CHECKCOMPOUNDPATTERN 4\nCHECKCOMPOUNDPATTERN k ker # kerk\n"
                               "CHECKCOMPOUNDPATTERN /Ch /Xc\nCHECKCOMPOUNDPATTERN o b z\n"
                               "CHECKCOMPOUNDPATTERN p pĳn\n",
                               "1\nx\n");
    EXPECT_TRUE(dic.Compounds().CheckRep);
    std::vector<std::string> pairs;
    for (const auto& [from, to] : dic.Replacements())
        pairs.push_back(from + ">" + to);
    EXPECT_EQ("a>e ^ab$>a_b", Join(pairs, " "));
    pairs.clear();
    // The kept begin part has passed through OCONV, so pĳn comes back as pijn. The text after # in
    // the first pattern is not taken as a replacement, so that pattern is kept.
    for (const auto& [end, begin] : dic.CompoundPatterns())
        pairs.push_back(end + "|" + begin);
    // Patterns of flags, or with a replacement, are left out.
    EXPECT_EQ("k|ker p|pijn", Join(pairs, " "));
}

TEST(AffixExpand, StopsWhenToldAndCanCutTwofoldSuffixesAndCrossProducts) {
    const std::string aff = "PFX U Y 1\nPFX U 0 un .\n"
                            "SFX X Y 1\nSFX X 0 able/Y .\nSFX Y Y 2\nSFX Y 0 s .\nSFX Y 0 ness .\n";
    const std::string dic = "2\ndrink/UX\nthink/X\n";
    std::size_t seen = 0;
    // The callback returns false on its fifth call, and Expand stops right there: Forms still
    // counts that fifth form, and Complete reports that the expansion was cut short.
    const TExpandResult stopped =
        TAffixDictionary(aff, dic).Expand({}, [&](const TExpandedForm&) { return ++seen < 5; });
    EXPECT_FALSE(stopped.Complete);
    EXPECT_EQ(5u, stopped.Forms);
    EXPECT_EQ(5u, seen);

    TExpandOptions single;
    single.MaxSuffixes = 1;
    // One suffix level keeps drinkable but drops its second-level forms drinkables and
    // drinkableness.
    EXPECT_EQ("drink drinkable think thinkable undrink undrinkable", Forms(aff, dic, single));
    single.CrossProducts = false;
    // Turning off cross products then drops undrinkable, the only form that joins a prefix and a
    // suffix.
    EXPECT_EQ("drink drinkable think thinkable undrink", Forms(aff, dic, single));
}

// A file pair that must be rejected, with the part of the message the error must hold.
struct TBrokenCase {
    const char* Name;
    std::string Aff;
    std::string Dic;
    // What the message must hold (file and line first).
    std::string Message;
};

void PrintTo(const TBrokenCase& c, std::ostream* os) {
    *os << c.Name;
}

class AffixBroken : public ::testing::TestWithParam<TBrokenCase> {};

TEST_P(AffixBroken, IsRefusedWithFileAndLine) {
    try {
        // Passing file names lets the error message name x.aff or x.dic. Construction that returns
        // normally reaches FAIL.
        TAffixDictionary(GetParam().Aff, GetParam().Dic, "x.aff", "x.dic");
        FAIL() << "no error";
    } catch (const EAffixError& e) {
        // The expected text is a substring, so messages may add detail after it; e.what() is
        // printed to show the full message on failure.
        EXPECT_NE(std::string::npos, std::string(e.what()).find(GetParam().Message)) << e.what();
    }
}

// Faults tied to one line carry "file:line", while faults that only show at the end of a file,
// such as a class with rules missing or a short AF table, carry the file name alone. Dictionary
// faults name x.dic, counting its count line as the first line.
INSTANTIATE_TEST_SUITE_P(
    Files, AffixBroken,
    ::testing::Values(
        TBrokenCase{"HeaderWithoutCount", "SFX A Y many\n", "1\nx\n", "x.aff:1: SFX A"},
        TBrokenCase{"MoreRulesThanAnnounced", "SFX A Y 1\nSFX A 0 s .\nSFX A 0 es .\n", "1\nx\n",
                    "x.aff:3: SFX A: not a header"},
        TBrokenCase{"FewerRulesThanAnnounced", "SFX A Y 2\nSFX A 0 s .\n", "1\nx\n",
                    "x.aff: SFX class ends with 1 of its rules missing"},
        TBrokenCase{"ConditionWithoutBracket", "PFX A Y 1\nPFX A 0 s [ab\n", "1\nx\n",
                    "x.aff:2: condition without ]"},
        TBrokenCase{"UnknownFlagType", "# flags\nFLAG short\n", "1\nx\n",
                    "x.aff:2: unknown FLAG type short"},
        TBrokenCase{"OddLongFlags", "FLAG long\nSFX Aa Y 1\nSFX Aa 0 s/Bbc .\n", "1\nx\n",
                    "x.aff:3: flags of two characters"},
        TBrokenCase{"AffixNotUtf8", "SFX A Y 1\nSFX A 0 \xE9 .\n", "1\nx\n", "x.aff:2: not UTF-8"},
        TBrokenCase{"ShortAliasTable", "AF 3\nAF A\n", "1\nx\n", "x.aff: the AF table ends early"},
        TBrokenCase{"NoCountLine", "", "word/A\n", "x.dic:1: the first line is not the number"},
        TBrokenCase{"WordNotUtf8", "", "1\nw\xF6rd\n", "x.dic:2: not UTF-8"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The third and fourth lines of the .dic are skipped: a quoted word whose flag part is not a
// number, and a flag list holding x under FLAG num. StemCount counts only box and cat, and
// SkippedExample names the first skipped line.
TEST(AffixDictionaryLines, WithMalformedFlagsAreLeftOutAndCounted) {
    const TAffixDictionary dic("FLAG num\nSFX 1 Y 1\nSFX 1 0 s .\n",
                               "4\nbox/1\n\"A/S\"\nboat/1,x\ncat/1\n", "x.aff", "x.dic");
    EXPECT_EQ((std::vector<std::size_t>{3, 4}), dic.SkippedLines());
    EXPECT_NE(std::string::npos, dic.SkippedExample().find("x.dic:3")) << dic.SkippedExample();
    EXPECT_EQ(2u, dic.StemCount());
}

// Encoding finds the SET value even after leading bytes, a comment line, surrounding blanks or
// CRLF line ends. Without a SET line it falls back to ISO8859-1.
TEST(AffixEncoding, IsTheSetLineOrLatin1) {
    EXPECT_EQ("UTF-8", TAffixDictionary::Encoding("\xEF\xBB\xBFSET UTF-8\r\nTRY abc\r\n"));
    EXPECT_EQ("ISO8859-2", TAffixDictionary::Encoding("# x\n  SET\tISO8859-2  \n"));
    EXPECT_EQ("ISO8859-1", TAffixDictionary::Encoding("TRY abc\n"));
}

// The forms of every fixture above are the words hunspell itself accepts
// among the forms and a set of near misses. Needs the hunspell program.
TEST(AffixForms, HunspellAgrees) {
    // std::system returns non-zero when the program cannot be run, so the test is skipped rather
    // than failed.
    if (std::system("hunspell -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "hunspell not installed";
    TTempDir dir;
    for (const TAffixCase& c : AffixCases) {
        SCOPED_TRACE(c.Name);
        const std::string base = dir.File(c.Name);
        const bool utf8 = TAffixDictionary::Encoding(c.Aff) == "UTF-8";
        // A fixture without a SET line gets SET UTF-8 added, so hunspell reads the file in the
        // same encoding as the -i UTF-8 input.
        WriteFile(base + ".aff", (utf8 ? "" : "SET UTF-8\n") + c.Aff);
        WriteFile(base + ".dic", c.Dic);
        // The accepted forms and, as words to be rejected, each with a letter
        // more or less.
        std::set<std::string> accepted, candidates;
        // Every form, forbidden or only-in-compound included, becomes a candidate, so hunspell
        // must reject exactly those not placed in accepted.
        TAffixDictionary(c.Aff, c.Dic).Expand({}, [&](const TExpandedForm& f) {
            if (f.Standalone && !f.Forbidden) accepted.insert(std::string(f.Word));
            candidates.insert(std::string(f.Word));
            return true;
        });
        // The loop runs over a copy because it inserts into candidates. A letter is dropped only
        // when it is an ASCII byte, so a UTF-8 character is never cut in half: cats adds catss and
        // cat.
        for (const std::string& w : std::set<std::string>(candidates)) {
            candidates.insert(w + "s");
            if (w.size() > 1 && static_cast<unsigned char>(w.back()) < 0x80)
                candidates.insert(w.substr(0, w.size() - 1));
        }
        std::string input;
        for (const std::string& w : candidates)
            if (w.find_first_of(" /") == std::string::npos) input += w + "\n";
        WriteFile(base + ".in", input);
        // -l writes each input word hunspell rejects, one per line, to the .out file.
        ASSERT_EQ(0, std::system(
                         ("hunspell -i UTF-8 -d " + base + " -l <" + base + ".in >" + base + ".out")
                             .c_str()));
        std::istringstream rejectedText(ReadFile(base + ".out"));
        std::set<std::string> rejected;
        for (std::string line; std::getline(rejectedText, line);)
            rejected.insert(line);
        std::vector<std::string> disagree;
        for (const std::string& w : candidates) {
            if (w.find_first_of(" /") != std::string::npos) continue;
            // A "-" entry is a form the expansion accepts but hunspell rejects; a "+" entry is a
            // candidate hunspell accepts that the expansion did not give as standalone and
            // allowed.
            if (accepted.count(w) != 0 && rejected.count(w) != 0) disagree.push_back("-" + w);
            if (accepted.count(w) == 0 && rejected.count(w) == 0) disagree.push_back("+" + w);
        }
        // The empty string means full agreement, and otherwise the message lists every word in
        // dispute for this fixture.
        EXPECT_EQ("", Join(disagree, " "));
    }
}

} // namespace
