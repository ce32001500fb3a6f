/*
 * Runs a copy of the lexora-check program as a child process on fixture dictionaries, then
 * compares its standard output, standard error and exit status with what each case expects.
 * CheckCliTest builds a program folder and a work folder once per suite. Run spawns the copy with
 * a prepared argument list, an environment without the caller's locale variables, and files in
 * place of the three standard streams. The parameterised suites pass tables of cases through Run,
 * and SameAsTheWindowTest compares the spawned program's output with the stops of an in-process
 * TTextCheck on a fake host. All tests share the two folders, so TearDown removes lexora.ini after
 * each one, and appended Languages.ini sections are guarded so they are added only once.
 */
#include "../core/FakeCheckHost.h"
#include "../core/TestFiles.h"
#include "core/LangUnit.h"
#include "core/TextCheck.h"
#include "platform/CodePage.h"
#include "settings/MyIniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// This is the calling process's environment; Run copies it into the child's environment, leaving
// out the locale variables.
extern char** environ;

namespace {

// Result of one run. Status is the exit code, or -1 when the child did not exit normally or could
// not be started. Out and Err hold everything the child wrote to standard output and standard
// error.
struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

// A program folder holding a copy of lexora-check with the fixture
// Languages.ini and dictionaries, so the copy's AppDir is that folder.
class CheckCliTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The binary is copied, not run in place, so that its
    // own folder is Program, where the fixture Languages.ini and dictionaries sit. folder.dic is
    // created as a directory so that a language naming it has a dictionary that cannot be opened;
    // this is the UnreadableDictionary error case.
    static void SetUpTestSuite() {
        Program = new TTempDir;
        Work = new TTempDir;
        namespace fs = std::filesystem;
        fs::copy_file(LEXORA_CHECK_PATH, Program->File("lexora-check"));
        for (const char* name :
             {"Languages.ini", "english.dic", "bulgarian.dic", "folds.dic", "british.dic"})
            fs::copy_file(std::string(LEXORA_TEST_DATA) + "/cli/" + name, Program->File(name));
        fs::create_directory(Program->File("folder.dic"));
    }
    // Frees both folders after the suite. Until then every test shares them, so files a test
    // leaves behind, such as pipe.dic, big.dic or an appended Languages.ini section, are still
    // there for later tests.
    static void TearDownTestSuite() {
        delete Program;
        delete Work;
    }
    // Deletes the settings file some tests write, so the next test starts with no remembered
    // language. std::filesystem::remove only returns false when the file does not exist.
    void TearDown() override { std::filesystem::remove(Program->File("lexora.ini")); }

    // Runs the program in the work folder with the text on standard input,
    // in the C locale unless locale names other "NAME=value" settings.
    static TRun Run(const std::vector<std::string>& args, const std::string& input = "",
                    const std::vector<std::string>& locale = {}) {
        // Standard input is a file written before the child starts, so the whole text is in place
        // and no pipe has to be fed while the child runs. An empty input gives an empty file.
        WriteFile(Work->File("stdin"), input);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child before the program starts. Descriptor 0 is opened on the
        // input file. Descriptors 1 and 2 are created or truncated, so output from an earlier run
        // never shows up in this one.
        posix_spawn_file_actions_addopen(&actions, 0, Work->File("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, Work->File("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, Work->File("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string program = Program->File("lexora-check");
        // argv[0] is the program's full path, the caller's arguments follow, and a null pointer
        // ends the array. The char pointers point into all, so all must stay alive and unchanged
        // until posix_spawn returns.
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        // Drops every inherited LC_ALL, LC_MESSAGES and LANG entry, so no setting from the shell
        // running the tests can pick the language. With none left the child runs in the C locale.
        // The caller's locale entries are appended afterwards.
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("LC_ALL=") && !entry.starts_with("LC_MESSAGES=") &&
                !entry.starts_with("LANG="))
                env.push_back(entry);
        }
        env.insert(env.end(), locale.begin(), locale.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // Relative paths in the arguments are taken from the work folder.
        const auto cwd = std::filesystem::current_path();
        // The parent changes its own working folder around the spawn and restores it straight
        // after. The child inherits Work as its current folder, so relative file names such as
        // two.txt resolve there.
        std::filesystem::current_path(Work->Path());
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        std::filesystem::current_path(cwd);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number when it fails. In that case the test is marked
        // failed but carries on, with a status of -1 and empty output.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return {-1, "", ""};
        }
        int status = 0;
        // Waits for the child to end before reading the output files, so they hold everything it
        // wrote. The exit code is used only after a normal exit; a child ended by a signal gives
        // -1.
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Work->File("stdout")),
                ReadFile(Work->File("stderr"))};
    }

    // Pointers to the two suite folders. They are created in SetUpTestSuite, deleted in
    // TearDownTestSuite, and null outside the suite.
    static TTempDir* Program;
    static TTempDir* Work;
};

TTempDir* CheckCliTest::Program = nullptr;
TTempDir* CheckCliTest::Work = nullptr;

// One CliRunTest row. Out is the exact expected standard output, one unknown word per line. Status
// is the expected exit code: in these rows it is 1 when any word is listed and 0 when none is.
struct TCliCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Input;
    std::string Out;
    int Status;
};

// Lets googletest print a case by its name alone instead of dumping the struct's bytes.
void PrintTo(const TCliCase& c, std::ostream* os) {
    *os << c.Name;
}

class CliRunTest : public CheckCliTest, public ::testing::WithParamInterface<TCliCase> {};

// Standard error must be empty in every row, so these rows also check that no warning is printed
// for them.
TEST_P(CliRunTest, PrintsUnrecognisedWordsInOrder) {
    const TRun run = Run(GetParam().Args, GetParam().Input);
    EXPECT_EQ(GetParam().Out, run.Out);
    EXPECT_EQ(GetParam().Status, run.Status);
    EXPECT_EQ("", run.Err);
}

// The rows trace the word rules. In the first row Paris, PARIS and paris all pass while Nasa is
// listed beside with, a and hat. Lone CR, LF and CR LF all end words. A digit drops the whole
// token, so cat9sat gives nothing, while an ASCII apostrophe splits don't into don and t. Invalid
// UTF-8 bytes also split words, and addresses and paths give no words. The last argument names
// each test instance after its Name field.
INSTANTIATE_TEST_SUITE_P(
    Texts, CliRunTest,
    ::testing::Values(
        TCliCase{"English",
                 {"-d", "English"},
                 "The cat sat on the mat with a hat.\r\nParis, PARIS, paris; Nasa NASA\n",
                 "with\na\nhat\nNasa\n",
                 1},
        TCliCase{"AllKnown", {"-d", "english"}, "the CAT\r\n\r\nsat on\rthe\n\rmat", "", 0},
        TCliCase{"EmptyInput", {"-d", "English"}, "", "", 0},
        TCliCase{"NoWords", {"-d", "English"}, "12 + 34 = 46 ...\n", "", 0},
        TCliCase{"RepeatsEveryOccurrence", {"-d", "English"}, "dog cat dog", "dog\ndog\n", 1},
        TCliCase{"LastWordWithoutLineEnd", {"-d", "English"}, "cat dogs", "dogs\n", 1},
        TCliCase{
            "DigitsSkipWordsApostrophesSplit", {"-d", "English"}, "cat9sat don't", "don\nt\n", 1},
        TCliCase{"LetterTheAlphabetLacksKeepsTheWord",
                 {"-d", "English"},
                 "na\xc3\xafve",
                 "na\xc3\xafve\n",
                 1},
        TCliCase{"WordsWithDigitsAreSkipped",
                 {"-d", "English"},
                 "MP3 x86 IPv6 H2O 3D mp4 H₂O 2nd cat",
                 "",
                 0},
        TCliCase{
            "DottedCapitalAndLigatures", {"-d", "English"}, "PARİS ﬁsh İn the mat", "ﬁsh\nİn\n", 1},
        TCliCase{"TypographicApostrophes", {"-d", "OneQuote"}, "isn’t isnʼt weʼll", "weʼll\n", 1},
        TCliCase{"Elisions",
                 {"-d", "French"},
                 "l’homme d'un qu'il L'HOMME ʼété l'hommme x'homme",
                 "hommme\nx'homme\n",
                 1},
        TCliCase{"StressMarksAndMixedScripts",
                 {"-d", "Bulgarian"},
                 "ко̀тка котка̀ со̀фия е\u0301 пеи\u0306ка пѐйка кoтка котка中 ѝ",
                 "кoтка\nкотка中\nѝ\n",
                 1},
        TCliCase{
            "Cyrillic", {"-d", "Bulgarian"}, "Котка на пейка в София; КУЧЕ!\n", "в\nКУЧЕ\n", 1},
        TCliCase{"CyrillicWordWithALetterOutsideTheCodePageIsOneWord",
                 {"-d", "Bulgarian"},
                 "котка\xe4\xb8\xadкотка софия",
                 "котка\xe4\xb8\xadкотка\n",
                 1},
        TCliCase{"LatinIsNoWordInBulgarian", {"-d", "Bulgarian"}, "cat на dog", "", 0},
        TCliCase{"InvalidUtf8Splits",
                 {"-d", "English"},
                 "cat\xff\xfe"
                 "dog",
                 "dog\n",
                 1},
        TCliCase{"QuotesAreNoPartOfWords",
                 {"-d", "Quotes"},
                 "'the' cat's 'dog' \xe2\x80\x99mat\xe2\x80\x99 ' '' \xe2\x80\x99 on''\n",
                 "cat's\ndog\n",
                 1},
        TCliCase{"AddressesAreSkipped",
                 {"-d", "Quotes"},
                 "see http://lists.org/cgi-bin/listinfo, <jrnieder@gmail.com> www.x.org\n"
                 "usr/share (/etc/hosts). cat\n",
                 "see\n",
                 1},
        TCliCase{"DashIsStandardInput", {"-d", "English", "-"}, "cow", "cow\n", 1},
        TCliCase{"DoubleDashEndsOptions", {"-d", "English", "--", "-"}, "cow", "cow\n", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// A wrong path must not pass for a text full of errors: every word is
// listed as before, and one warning names what is missing.
TEST_F(CheckCliTest, MissingDictionaryIsWarnedAboutOnce) {
    // Missing names a dictionary file that does not exist, and NoFile names none. Either way both
    // words count as unknown, so the status is 1, and the warning appears exactly once on standard
    // error.
    const struct {
        const char* language;
        std::string warning;
    } cases[] = {
        {"Missing", "lexora-check: warning: dictionary file " + Program->Path() +
                        "/no-such.dic not found; every word counts as unknown\n"},
        {"NoFile", "lexora-check: warning: language \"NoFile\" names no dictionary file "
                   "(DicFile); every word counts as unknown\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const TRun run = Run({"-d", c.language}, "a b");
        EXPECT_EQ("a\nb\n", run.Out);
        EXPECT_EQ(1, run.Status);
        EXPECT_EQ(c.warning, run.Err);
    }
}

TEST_F(CheckCliTest, FilesAreCheckedInOrderAndRelativeToTheCallersFolder) {
    WriteFile(Work->File("one.txt"), "cat owl");
    WriteFile(Work->File("two.txt"), "emu\r\nthe");
    const TRun run = Run({"-d", "English", "two.txt", "-", Work->File("one.txt")}, "yak");
    EXPECT_EQ("emu\nyak\nowl\n", run.Out);
    EXPECT_EQ(1, run.Status);
}

// one.txt ends in ca with no line end, and two.txt starts with t. Two separate lines show that the
// end of a file ends a word rather than joining the two halves into the known word cat.
TEST_F(CheckCliTest, WordsDoNotRunAcrossFiles) {
    WriteFile(Work->File("one.txt"), "ca");
    WriteFile(Work->File("two.txt"), "t");
    const TRun run = Run({"-d", "English", "one.txt", "two.txt"});
    EXPECT_EQ("ca\nt\n", run.Out);
}

// The text is read in blocks of 64 KiB; an address across a block's end is
// still one address, a word still one word.
TEST_F(CheckCliTest, AddressesAndWordsAcrossReadBlocksStayWhole) {
    // The filler of "cat " grows in steps of 4 bytes until it reaches 64 KiB minus the offset. For
    // offset 5 it stops at 65532, so the block ends 4 characters into the address; for 12 and 20
    // it stops at 65524 and 65516, 12 and 20 characters in. Only cowbell may be listed.
    for (const std::size_t offset : {5, 12, 20}) {
        std::string text;
        while (text.size() < (std::size_t(64) << 10) - offset)
            text += "cat ";
        text += "http://lists.org/cgi-bin/listinfo cowbell\n";
        const TRun run = Run({"-d", "Quotes"}, text);
        EXPECT_EQ("cowbell\n", run.Out) << offset;
    }
}

TEST_F(CheckCliTest, DefaultLanguageComesFromTheProgramsSettings) {
    const TRun bulgarian = Run({}, "cat dog котка куче");
    EXPECT_EQ("куче\n", bulgarian.Out);

    // Written into the copied binary's folder, where the run looks for its settings; TearDown
    // deletes it again.
    WriteFile(Program->File("lexora.ini"), "[MainWindow]\r\nLanguage=English\r\n");
    const TRun english = Run({}, "cat dog котка куче");
    EXPECT_EQ("dog\n", english.Out);
    EXPECT_EQ("", english.Err);
}

// Which language a run checks against: a name or a locale tag after -d, the
// window's last language, the locale, Bulgarian. Each language is told by
// the words of "cat colour color куче" it lacks.
const std::string InEnglish = "colour\ncolor\n", InBritish = "color\n", InBulgarian = "куче\n";
// Setting, when not empty, becomes Language= under [MainWindow] in lexora.ini. Locale lists the
// child's locale variables. Out is one of the three listings above.
struct TChoiceCase {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<std::string> Locale;
    std::string Setting;
    std::string Out;
};

void PrintTo(const TChoiceCase& c, std::ostream* os) {
    *os << c.Name;
}

class LanguageChoiceTest : public CheckCliTest,
                           public ::testing::WithParamInterface<TChoiceCase> {};

// Every row expects status 1, because each of the three languages lacks at least one word of the
// input.
TEST_P(LanguageChoiceTest, ChecksAgainstTheLanguageAskedFor) {
    if (!GetParam().Setting.empty())
        WriteFile(Program->File("lexora.ini"),
                  "[MainWindow]\r\nLanguage=" + GetParam().Setting + "\r\n");
    const TRun run = Run(GetParam().Args, "cat colour color куче", GetParam().Locale);
    EXPECT_EQ(GetParam().Out, run.Out);
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("", run.Err);
}

// The rows rank the sources of the language. en_AU matches no tag exactly, so the first section
// whose tag has the language part en, English, is taken. -d beats both the setting and LANG. An
// LC_ALL of C.UTF-8 outranks LANG, matches no language and so falls back to Bulgarian. An empty
// LC_ALL is skipped, leaving LANG to decide.
INSTANTIATE_TEST_SUITE_P(
    Choices, LanguageChoiceTest,
    ::testing::Values(
        TChoiceCase{"SectionName", {"-d", "British"}, {}, "", InBritish},
        TChoiceCase{"SectionNameInOtherCase", {"-d", "bRITISH"}, {}, "", InBritish},
        TChoiceCase{"ExactLocaleTag", {"-d", "en_GB"}, {}, "", InBritish},
        TChoiceCase{"TagWithHyphenAndCodeset", {"--language=en-gb.UTF-8"}, {}, "", InBritish},
        TChoiceCase{"OtherTerritoryTakesTheFirstOfItsLanguage", {"-d", "en_AU"}, {}, "", InEnglish},
        TChoiceCase{"LanguagePartAlone", {"-d", "en"}, {}, "", InEnglish},
        TChoiceCase{"OptionBeforeTheSettingAndTheLocale",
                    {"-d", "English"},
                    {"LANG=en_GB.UTF-8"},
                    "British",
                    InEnglish},
        TChoiceCase{"SettingBeforeTheLocale", {}, {"LANG=en_US.UTF-8"}, "British", InBritish},
        TChoiceCase{"LangWithoutSetting", {}, {"LANG=en_US.UTF-8"}, "", InEnglish},
        TChoiceCase{"LcMessagesBeforeLang",
                    {},
                    {"LANG=en_US.UTF-8", "LC_MESSAGES=en_GB.UTF-8"},
                    "",
                    InBritish},
        TChoiceCase{"LcAllBeforeTheOthers",
                    {},
                    {"LANG=bg_BG.UTF-8", "LC_MESSAGES=bg_BG.UTF-8", "LC_ALL=en_US.UTF-8"},
                    "",
                    InEnglish},
        TChoiceCase{
            "EmptyVariableIsPassedOver", {}, {"LC_ALL=", "LANG=en_US.UTF-8"}, "", InEnglish},
        // The C library's pick: a set LC_ALL of C wins over LANG.
        TChoiceCase{
            "CLocaleIsBulgarian", {}, {"LC_ALL=C.UTF-8", "LANG=en_US.UTF-8"}, "", InBulgarian},
        TChoiceCase{"UnknownLocaleIsBulgarian", {}, {"LANG=ja_JP.UTF-8"}, "", InBulgarian}),
    [](const auto& info) { return std::string(info.param.Name); });

// --list exits with 0 and its output starts with these lines in this order. Each name is padded to
// a column before its tag, and Missing has no tag. The name Hidden must not appear anywhere in the
// output.
TEST_F(CheckCliTest, ListNamesTheLanguagesWithTheirLocaleTags) {
    const TRun run = Run({"--list"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ(0u, run.Out.find("English    en_US\n"
                               "Bulgarian  bg_BG\n"
                               "British    en_GB\n"
                               "Missing\n"))
        << run.Out;
    EXPECT_EQ(std::string::npos, run.Out.find("Hidden")) << run.Out;
    EXPECT_EQ("", run.Err);
}

// Each unknown name or tag exits with 2 and writes nothing to standard output. The error names the
// Languages.ini file that was read, followed by the same list --list prints, indented by two
// spaces.
TEST_F(CheckCliTest, UnknownLanguageIsRefusedWithTheList) {
    for (const std::string language : {"Klingon", "tlh_QS", "xx_XX"}) {
        const TRun run = Run({"-d", language}, "cat");
        EXPECT_EQ(2, run.Status);
        EXPECT_EQ("", run.Out);
        EXPECT_EQ(0u, run.Err.find("lexora-check: no language \"" + language + "\" in " +
                                   Program->Path() +
                                   "/Languages.ini; the languages are:\n"
                                   "  English    en_US\n"
                                   "  Bulgarian  bg_BG\n"
                                   "  British    en_GB\n"
                                   "  Missing\n"))
            << run.Err;
    }
    // A language the menu leaves out is still there for -d.
    EXPECT_EQ(1, Run({"-d", "$HIDDEN"}, "cat dog").Status);
}

// A text in another alphabet than the language's is no clean text: one
// warning says so, and the status stays that of the words found (none).
struct TAlphabetCase {
    // One AlphabetWarningTest row. Warned says whether the one-line alphabet warning is expected
    // on standard error.
    const char* Name;
    const char* Language;
    std::string Input;
    bool Warned;
};

void PrintTo(const TAlphabetCase& c, std::ostream* os) {
    *os << c.Name;
}

class AlphabetWarningTest : public CheckCliTest,
                            public ::testing::WithParamInterface<TAlphabetCase> {};

// No row has an unknown word, so Out is empty and the status is 0. The warning appears only when
// the text has letters but none of them form a word of the language. Numbers alone, an empty text,
// or one Cyrillic word among Latin ones give no warning.
TEST_P(AlphabetWarningTest, WarnsOnlyWhenLettersMakeNoWord) {
    const TRun run = Run({"-d", GetParam().Language}, GetParam().Input);
    EXPECT_EQ("", run.Out);
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ(GetParam().Warned ? "lexora-check: warning: no word in the alphabet of " +
                                      std::string(GetParam().Language) +
                                      " in the text; is it in another language? (--list names "
                                      "them)\n"
                                : "",
              run.Err);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AlphabetWarningTest,
    ::testing::Values(TAlphabetCase{"LatinInBulgarian", "Bulgarian", "cat dog", true},
                      TAlphabetCase{"CyrillicInEnglish", "English", "котка, куче.\n", true},
                      TAlphabetCase{"NumbersAlone", "English", "12 + 34 = 46 ...\n", false},
                      TAlphabetCase{"EmptyText", "English", "", false},
                      TAlphabetCase{"KnownWords", "English", "the cat", false},
                      TAlphabetCase{"OneWordOfTheLanguageAmongOthers", "Bulgarian", "cat dog котка",
                                    false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Compares the joined list of the program folder's entries, and the English dictionary's bytes,
// before and after two runs: one with an unknown word and one with a missing dictionary. Neither
// run may create a settings file or change a dictionary.
TEST_F(CheckCliTest, NeverWritesTheDictionaryOrTheSettings) {
    const std::vector<std::string> before = FolderEntries(Program->Path());
    const std::string dictionary = ReadFile(Program->File("english.dic"));
    Run({"-d", "English"}, "zebra");
    Run({"-d", "Missing"}, "zebra");
    EXPECT_EQ(Join(before), Join(FolderEntries(Program->Path())));
    EXPECT_EQ(dictionary, ReadFile(Program->File("english.dic")));
}

// The pipe protocol on a copy of the English dictionary, which it may write.
class PipeCliTest : public CheckCliTest {
protected:
    // Copies the English fixture over pipe.dic before every test, so words one pipe test adds
    // never reach the next. The [Pipe] section is appended only if it is absent, because
    // Languages.ini persists across the suite.
    void SetUp() override {
        std::filesystem::copy_file(Program->File("english.dic"), Program->File("pipe.dic"),
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string languages = ReadFile(Program->File("Languages.ini"));
        if (languages.find("[Pipe]") == std::string::npos)
            WriteFile(Program->File("Languages.ini"),
                      languages + "\r\n[Pipe]\r\nDicFile=pipe.dic\r\n");
    }
};

// A known word gives *; a miss with suggestions gives & word, count, offset, then the list.
// Offsets start at 0, so teh in ^Pariss on teh mat is at 11. Every line gets a closing empty line
// except these command lines: ! stops the * answers until %, and +, -, ~, @ and the two
// word-adding lines give no output. ^ makes the rest of the line plain text, so ^*cta is checked
// as text. @Nasa accepts Nasa for the session, but nasa is still refused. After *Cow and &Owl all
// four words of the last line pass.
TEST_F(PipeCliTest, AnswersEachLineAsIspellDoes) {
    // Offsets count characters of the line as sent, its leading ^ included.
    const TRun run = Run({"-d", "Pipe", "-a"}, "The cta sat\n"
                                               "^Pariss on teh mat\n"
                                               "\n"
                                               "!\n"
                                               "the cta\n"
                                               "%\n"
                                               "\xc3\xa9\xc3\xa9 xqzj\r\n"
                                               "+\n-\n~\n"
                                               "^*cta\n"
                                               "@Nasa\n"
                                               "Nasa nasa\n"
                                               "*Cow\n"
                                               "&Owl\n"
                                               "cow COW owl Owl\n");
    EXPECT_EQ("@(#) International Ispell Version 3.1.20 (but really Lexora " LEXORA_VERSION ")\n"
              "*\n& cta 1 4: cat\n*\n\n"
              "& Pariss 1 1: Paris\n*\n& teh 1 11: the\n*\n\n"
              "\n"
              "& cta 1 4: cat\n\n"
              "# xqzj 3\n\n"
              "& cta 1 2: cat\n\n"
              "*\n& nasa 1 5: NASA\n\n"
              "*\n*\n*\n*\n\n",
              run.Out);
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("", run.Err);
}

// The added PipeQuotes section uses character set 0, and both of its letter lists begin with an
// apostrophe and one more byte. Offsets point at the first letter inside the quotes. Worked
// through: xqzj is at 1, and zzqx is at 25, because the 16-character address runs from 7 to 22 and
// the typographic quote at 24 counts as one character. The address gives no answer. After @zzqx,
// the quoted and upper-case forms are accepted.
TEST_F(PipeCliTest, OffsetsPointAtWordsWithoutTheirQuotesAndAtIsIgnoreAll) {
    const std::string languages = ReadFile(Program->File("Languages.ini"));
    if (languages.find("[PipeQuotes]") == std::string::npos)
        WriteFile(Program->File("Languages.ini"),
                  languages + "\r\n[PipeQuotes]\r\nDicFile=pipe.dic\r\nCharSet=0\r\nUpLetters='\x92"
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nLoLetters='\x92"
                              "abcdefghijklmnopqrstuvwxyz\r\n");
    const TRun run =
        Run({"-d", "PipeQuotes", "-a"}, "'xqzj' http://x.org/a/b \xe2\x80\x99zzqx\xe2\x80\x99 the\n"
                                        "@zzqx\n"
                                        "zzqx 'Zzqx' ZZQX\n");
    EXPECT_EQ("@(#) International Ispell Version 3.1.20 (but really Lexora " LEXORA_VERSION ")\n"
              "# xqzj 1\n# zzqx 25\n*\n\n"
              "*\n*\n*\n\n",
              run.Out);
    EXPECT_EQ("", run.Err);
}

// Offsets count characters as the editor sent them, a combining mark one
// of its own; a word is named as it stands in the line (Emacs looks for it
// there), the rest after an elision on its own.
TEST_F(PipeCliTest, OffsetsOverCombiningMarksAndElisions) {
    // The first word with its two combining acutes takes 5 characters, so l is at 6 and hommme,
    // after the elision, is at 8. l'hommme fills 6 to 13, so the accented word is at 15. On the
    // third line, that word is now accepted, the * before the ligature word is skipped, and the
    // word is at 8, named with its ligature. Once *ﬁl adds it, the last line gives *.
    const TRun run = Run({"-d", "French", "-a"}, "e\u0301te\u0301 l'hommme ho\u0301mme l’homme\n"
                                                 "@ho\u0301mme\n"
                                                 "ho\u0301mme *ﬁl\n"
                                                 "*ﬁl\n"
                                                 "ﬁl\n");
    EXPECT_EQ("@(#) International Ispell Version 3.1.20 (but really Lexora " LEXORA_VERSION ")\n"
              "*\n& hommme 1 8: homme\n& ho\u0301mme 1 15: homme\n*\n\n"
              "*\n& ﬁl 1 8: il\n\n"
              "*\n\n",
              run.Out);
    EXPECT_EQ("", run.Err);
}

TEST_F(PipeCliTest, HashWritesTheAddedWordsAndTheEndWritesTheRest) {
    // *Cow adds Cow and # writes the list out. pipe.dic then holds the fixture's words plus Cow in
    // byte order, capitals first, each ending in CR LF. In the second run &Owl, with no #, is
    // written when the input ends, stored in lower case as owl.
    Run({"-d", "Pipe", "-a"}, "*Cow\n#\n");
    EXPECT_EQ("Cow\r\nNASA\r\nParis\r\ncat\r\nmat\r\non\r\nsat\r\nthe\r\n",
              ReadFile(Program->File("pipe.dic")));
    Run({"-d", "Pipe", "-a"}, "&Owl\n");
    EXPECT_NE(std::string::npos, ReadFile(Program->File("pipe.dic")).find("\r\nowl\r\n"));
}

TEST_F(PipeCliTest, VersionBannerForEditorsThatAsk) {
    // -v prints only the banner line the pipe mode starts with, and exits with 0.
    const TRun run = Run({"-v"});
    EXPECT_EQ("@(#) International Ispell Version 3.1.20 (but really Lexora " LEXORA_VERSION ")\n",
              run.Out);
    EXPECT_EQ(0, run.Status);
}

// Each unknown word gets one line, "word:" followed by its suggestions. xqzj, which has none,
// still gets its line with nothing after the colon. The known word the gives no line, and the
// status is 1 because words were listed.
TEST_F(CheckCliTest, SuggestPrintsEachUnknownWordWithItsSuggestions) {
    const TRun run = Run({"-d", "English", "--suggest"}, "the cta Pariss\nteh xqzj");
    EXPECT_EQ("cta: cat\nPariss: Paris\nteh: the\nxqzj:\n", run.Out);
    EXPECT_EQ(1, run.Status);
}

// A language "Big" whose list is too long for one slice of the suggester's
// pass, and large enough to be cached.
void AddBigLanguage(const TTempDir& program) {
    // Builds 70,001 lines: bureaucracy, then zz followed by four letters counting i in base 26,
    // least significant letter first. For example, i = 27 gives zzbbaa. No word repeats, since
    // 70,000 is below 26 to the fourth power, 456,976.
    std::string words = "bureaucracy\r\n";
    for (int i = 0; i < 70000; ++i) {
        std::string word = "zz";
        for (int n = i, k = 0; k < 4; ++k, n /= 26)
            word += static_cast<char>('a' + n % 26);
        words += word + "\r\n";
    }
    WriteFile(program.File("big.dic"), words);
    // big.dic is rewritten with the same contents on each call, but [Big] is appended only once,
    // because Languages.ini persists across the suite.
    const std::string languages = ReadFile(program.File("Languages.ini"));
    if (languages.find("[Big]") == std::string::npos)
        WriteFile(program.File("Languages.ini"), languages + "\r\n[Big]\r\nDicFile=big.dic\r\n");
}

// The first word's answer is as full as the last one's.
TEST_F(CheckCliTest, SuggestAnswersTheFirstWordWithTheWholeList) {
    // bureaucracy is the first word of big.dic, ahead of 70,000 others, and it must still be
    // suggested for the only word of the run.
    AddBigLanguage(*Program);
    EXPECT_EQ("beaurocracy: bureaucracy\n", Run({"-d", "Big", "--suggest"}, "beaurocracy").Out);
}

// The first run caches the suggester's structures after its pass; the next
// maps them (and leaves the file as it is), with the same answers.
TEST_F(CheckCliTest, SuggesterPassIsCachedForTheNextRun) {
    AddBigLanguage(*Program);
    const TTempDir cache;
    // XDG_CACHE_HOME is pointed at a fresh folder so the cache is this test's alone. Run copies
    // environ, so the child sees the new value. The old value, or its absence, is put back at the
    // end.
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    const struct {
        std::vector<std::string> Args;
        std::string Input;
    } modes[] = {{{"-d", "Big", "--suggest"}, "beaurocracy zzabcx\n"},
                 {{"-d", "Big", "-a"}, "beaurocracy zzabcx\n"}};
    for (const auto& mode : modes) {
        // Each mode starts with no lexora folder in the cache, so its first run must leave exactly
        // one .suggest file there.
        std::filesystem::remove_all(cache.File("lexora"));
        const TRun first = Run(mode.Args, mode.Input);
        std::vector<std::string> written;
        for (const std::string& name : FolderEntries(cache.File("lexora")))
            if (name.ends_with(".suggest")) written.push_back(cache.File("lexora/" + name));
        ASSERT_EQ(1u, written.size()) << mode.Args.back();
        struct stat before;
        ASSERT_EQ(0, stat(written[0].c_str(), &before));
        const TRun second = Run(mode.Args, mode.Input);
        EXPECT_EQ(first.Out, second.Out) << mode.Args.back();
        EXPECT_NE(std::string::npos, first.Out.find("bureaucracy")) << first.Out;
        struct stat after;
        ASSERT_EQ(0, stat(written[0].c_str(), &after));
        // A file replaced by a new one would get a new inode number. Equal numbers show the second
        // run mapped the cached file and did not write it again.
        EXPECT_EQ(before.st_ino, after.st_ino) << "written again by " << mode.Args.back();
    }
    if (saved)
        setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

// One CliErrorTest row. Out is the exact expected standard output. ErrContains must appear in the
// error line, with APPDIR/ replaced by the program folder's path.
struct TErrorCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Out;
    std::string ErrContains;
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

class CliErrorTest : public CheckCliTest, public ::testing::WithParamInterface<TErrorCase> {};

// Every cause exits with 2, and standard error is one line: it starts with "lexora-check: " and
// its only newline is its last character. In MissingFile, good.txt is checked first, so owl is
// already on standard output when absent.txt fails.
TEST_P(CliErrorTest, ExitsWithTwoAndOneLineNamingTheCause) {
    WriteFile(Work->File("good.txt"), "cat owl");
    std::string expectedErr = GetParam().ErrContains;
    const std::string appDir = "APPDIR/";
    // Only the first APPDIR/ is replaced, which is enough because no row holds more than one.
    if (expectedErr.find(appDir) != std::string::npos)
        expectedErr.replace(expectedErr.find(appDir), appDir.size(), Program->Path() + "/");
    const TRun run = Run(GetParam().Args, "owl");
    EXPECT_EQ(2, run.Status);
    EXPECT_EQ(GetParam().Out, run.Out);
    EXPECT_NE(std::string::npos, run.Err.find(expectedErr)) << run.Err;
    EXPECT_EQ(0u, run.Err.find("lexora-check: ")) << run.Err;
    EXPECT_EQ(run.Err.size() - 1, run.Err.find('\n')) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CliErrorTest,
    ::testing::Values(
        TErrorCase{"MissingFile",
                   {"-d", "English", "good.txt", "absent.txt"},
                   "owl\n",
                   "absent.txt: No such file or directory"},
        TErrorCase{"FolderAsFile", {"-d", "English", "/"}, "", "cannot read /: Is a directory"},
        TErrorCase{"UnknownOption", {"-x"}, "", "unknown option -x"},
        TErrorCase{"OptionWithoutLanguage", {"-d"}, "", "-d"},
        TErrorCase{"LongOptionWithoutLanguage", {"--language"}, "", "--language"},
        TErrorCase{
            "UnreadableDictionary", {"-d", "Folder"}, "", "Cannot open file APPDIR/folder.dic"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --help and -h must print the same text, beginning with the usage line, and exit with 0.
// --version must start with the program name and exit with 0, with nothing on standard error.
TEST_F(CheckCliTest, HelpAndVersionGoToStandardOutputAndSucceed) {
    const TRun run = Run({"--help"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ(0u, run.Out.find("Usage: lexora-check [OPTION]... [FILE]...\n"));
    EXPECT_EQ(run.Out, Run({"-h"}).Out);
    const TRun version = Run({"--version"});
    EXPECT_EQ(0, version.Status);
    EXPECT_EQ(0u, version.Out.find("lexora-check (Lexora) ")) << version.Out;
    EXPECT_EQ("", version.Err);
}

// The three spellings -d NAME, --language=NAME and --language NAME must give the same output; the
// first is checked in full as the single unknown word owl.
TEST_F(CheckCliTest, LanguageLongOptionInBothForms) {
    const TRun shortForm = Run({"-d", "English"}, "the owl sat");
    EXPECT_EQ(1, shortForm.Status);
    EXPECT_EQ("owl\n", shortForm.Out);
    EXPECT_EQ(shortForm.Out, Run({"--language=English"}, "the owl sat").Out);
    EXPECT_EQ(shortForm.Out, Run({"--language", "English"}, "the owl sat").Out);
}

// The same words as the window's check, pressing Continue at every stop.
class SameAsTheWindowTest : public CheckCliTest {
protected:
    // Points AppDir at the program folder, so the in-process TLanguage and TLangWordList in
    // WindowStops read the same fixture files as the spawned copy. The old value is kept and put
    // back in TearDown before the base class removes lexora.ini.
    void SetUp() override {
        FSavedAppDir = AppDir;
        AppDir = Program->Path() + "/";
    }
    void TearDown() override {
        AppDir = FSavedAppDir;
        CheckCliTest::TearDown();
    }

    // Converts the UTF-8 text into the language's code page, as the editor holds it, and rebuilds
    // the characters the window counts. It then collects the stops StopsPressingContinue reports
    // and turns each stop's Offset and Length, counted in characters, back into a UTF-8 word on
    // its own line.
    std::string WindowStops(const std::string& language, const std::string& utf8) {
        TLanguage lang(language);
        TLangWordList list(lang, false);
        const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
        TFakeCheckHost host;
        host.Language = &lang;
        host.WordList = &list;
        // The editor's byte view, and the characters its bytes stand for:
        // one byte each, a line end two (CR LF).
        std::vector<TOriginal> originals;
        // The buffer is sized to the UTF-8 length and trimmed to the length WordViewFromUtf8
        // returns. originals lists, by byte offset, the characters whose byte in the view does not
        // decode to them.
        std::string view(utf8.size(), '\0');
        view.resize(codePage.WordViewFromUtf8(utf8, view.data(), &originals));
        host.Clipboard = view;
        std::u32string chars;
        auto original = originals.begin();
        // Each byte decodes through the code page unless originals has an entry at its offset,
        // which supplies the real character instead. A CR, an LF or a CR LF pair each become one
        // CR LF. For example, the view a, CR, b becomes a, CR, LF, b, so b is at offset 3.
        for (std::size_t i = 0; i < view.size(); ++i) {
            char32_t c = codePage.Decode(static_cast<unsigned char>(view[i]));
            if (original != originals.end() && original->Offset == i) c = (original++)->Char;
            if (c == U'\r' || c == U'\n') {
                chars += U"\r\n";
                if (c == U'\r' && i + 1 < view.size() && view[i + 1] == '\n') ++i;
            } else {
                chars += c;
            }
        }
        TTextCheck check(host);
        std::string words;
        // substr counts char32_t units, so a stop at Offset 4 with Length 3 takes characters 4 to
        // 6. Each is then encoded back to UTF-8.
        for (const TCheckStop& stop : StopsPressingContinue(host, check))
            words +=
                std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t>().to_bytes(chars.substr(
                    static_cast<std::size_t>(stop.Offset), static_cast<std::size_t>(stop.Length))) +
                "\n";
        return words;
    }

    std::string FSavedAppDir;
};

TEST_F(SameAsTheWindowTest, MixedText) {
    const std::string text = "The cat, the CAT and the Cat sat on\r\nthe mat.\n\rA dog's\rbone "
                             "(Paris/PARIS/pARIS/PaRiS)\n\n NASA Nasa nasa x1y 7up\tup-to-date";
    // The text mixes every line-end form, several casings of Paris and NASA, a possessive, words
    // with digits and a hyphenated word. The command must print exactly the window's stops, and
    // the non-empty check keeps the two from agreeing on nothing.
    const std::string stops = WindowStops("English", text);
    EXPECT_EQ(stops, Run({"-d", "English"}, text).Out);
    EXPECT_NE("", stops);
}

TEST_F(SameAsTheWindowTest, CyrillicText) {
    const std::string text = "Котка на пейка в София.\r\nСОФИЯ, софия, сОФИЯ е куче—котка? "
                             "Котка\xe4\xb8\xadкуче\n";
    const std::string stops = WindowStops("Bulgarian", text);
    EXPECT_EQ(stops, Run({"-d", "Bulgarian"}, text).Out);
    EXPECT_NE("", stops);
}

TEST_F(SameAsTheWindowTest, FoldedText) {
    const std::string text = "ко̀тка пеи\u0306ка пѐйка кoтка котка中 ѝ е\u0301 MP3 2nd\r\n"
                             "се\u0301\u0301 ко\u200Dтка ко\u00ADтка ко\u200Bтка";
    const std::string stops = WindowStops("Bulgarian", text);
    EXPECT_EQ(stops, Run({"-d", "Bulgarian"}, text).Out);
    // The expected stops show that a zero-width joiner and a soft hyphen leave котка whole, while
    // a zero-width space splits it into ко and тка. A doubled combining mark leaves се unknown,
    // and MP3 and 2nd are skipped for their digits.
    EXPECT_EQ("кoтка\nкотка中\nѝ\nсе\u0301\u0301\nко\nтка\n", stops);
}

// A letter and the combining mark after it make one letter however the
// reader's blocks fall.
TEST_F(SameAsTheWindowTest, LetterAndMarkAcrossReadBlocks) {
    const std::size_t block = 64 << 10;
    for (std::size_t shift = 0; shift < 8; ++shift) {
        // The block ends shift bytes before the word's end, between и and
        // its breve at shift 2.
        const std::size_t before = block - 8 + shift;
        // Fills with "на " units of 5 bytes, then pads with spaces to exactly before bytes, where
        // the known word starts. Every character of the word is two bytes, the breve included, so
        // the block ends 8 - shift bytes into it: after the breve at shift 0, between и and its
        // breve at 2, and one byte in at 7.
        std::string text;
        while (text.size() + 5 <= before)
            text += "на ";
        text.append(before - text.size(), ' ');
        text += "пеи\u0306ка пеи\u0306кка на";
        // Only the misspelt пейкка may be listed. The known word must stay known whichever two
        // bytes of it the block end falls between.
        EXPECT_EQ("пеи\u0306кка\n", Run({"-d", "Bulgarian"}, text).Out) << "shift " << shift;
    }
}

TEST_F(SameAsTheWindowTest, WordsAndCharactersAcrossReadBlocks) {
    // Unknown words placed so that a block of the reader ends inside a word
    // and inside a two-byte character.
    const std::size_t block = 64 << 10;
    for (std::size_t shift = 0; shift < 4; ++shift) {
        // Each "котка " unit is 11 bytes. The text is cut or padded to block - 7 + shift, so
        // кученце starts 7 - shift bytes before the block end. At shift 0 that is 7 bytes in, one
        // byte into its fourth letter. At shift 1 the boundary falls between its third and fourth
        // letters. The "на " filler then runs past the second block end before the last word,
        // край.
        std::string text;
        while (text.size() < block - 7 + shift)
            text += "котка ";
        text.resize(block - 7 + shift, ' ');
        text += "кученце пейка софийка ";
        while (text.size() < 2 * block + 40)
            text += "на ";
        text += "край";
        const std::string stops = WindowStops("Bulgarian", text);
        EXPECT_EQ(stops, Run({"-d", "Bulgarian"}, text).Out) << "shift " << shift;
        EXPECT_NE(std::string::npos, stops.find("кученце")) << "shift " << shift;
    }
}

} // namespace
