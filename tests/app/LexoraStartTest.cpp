// What the window program does before any window exists: its options, a
// language that Languages.ini lacks, and a display that is not there. Runs a
// copy of the built program in a folder of its own, without a display.

#include "../core/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// The test's own environment, copied for the child without its display variables.
extern char** environ;

namespace {

// One run of the program: its arguments, extra environment and what it must print and return.
struct TStartCase {
    const char* Name;
    std::vector<std::string> Args;
    // "NAME=value" settings over an environment without a display.
    std::vector<std::string> Env;
    // The exit code the program must end with.
    int Status;
    // What standard output must begin with; an empty value matches any output.
    std::string Out;
    // What standard error begins with; APPDIR/ stands for the program folder.
    std::string Err;
    // Standard error is that one line and no more.
    bool OneLine;
};

// Gives a failing case its Name in messages instead of a byte dump of the struct.
void PrintTo(const TStartCase& c, std::ostream* os) {
    *os << c.Name;
}

class LexoraStartTest : public ::testing::TestWithParam<TStartCase> {
protected:
    // One copy for the whole suite; the folder holds just the program and Languages.ini, so the
    // program finds that file beside itself, as the APPDIR/ texts expect.
    static void SetUpTestSuite() {
        Program = new TTempDir;
        std::filesystem::copy_file(LEXORA_PATH, Program->File("lexora"));
        std::filesystem::copy_file(std::string(LEXORA_TEST_DATA) + "/cli/Languages.ini",
                                   Program->File("Languages.ini"));
    }
    static void TearDownTestSuite() { delete Program; }

    static TTempDir* Program;
};

TTempDir* LexoraStartTest::Program = nullptr;

TEST_P(LexoraStartTest, EndsBeforeAnyWindow) {
    const TStartCase& c = GetParam();
    // Listing taken before the run, compared at the end to show the program created nothing in its
    // folder.
    const std::vector<std::string> before = FolderEntries(Program->Path());
    const std::string program = Program->File("lexora");
    std::vector<std::string> args = {program};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    std::vector<std::string> env;
    // Drops every display setting, so by default no display can be found; a case adds its own
    // through Env.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
            !entry.starts_with("QT_QPA_PLATFORM="))
            env.push_back(entry);
    }
    env.insert(env.end(), c.Env.begin(), c.Env.end());
    // These pointers point into args and env, so both vectors must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output goes to a folder of its own so the captured files do not change the program folder's
    // listing.
    const TTempDir work;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so nothing from the test's terminal reaches the program.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, work.File("out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, work.File("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(0, spawned) << "cannot start " << program;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program that aborts, for example when the display is unreachable, fails here instead of
    // giving an exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);

    const std::string out = ReadFile(work.File("out")), err = ReadFile(work.File("err"));
    std::string expectedErr = c.Err;
    // For example "APPDIR/Languages.ini" becomes the program folder, then "/", then
    // "Languages.ini"; only the first APPDIR/ is replaced.
    if (const std::size_t at = expectedErr.find("APPDIR/"); at != std::string::npos)
        expectedErr.replace(at, 7, Program->Path() + "/");
    EXPECT_EQ(c.Status, WEXITSTATUS(status)) << err;
    // A position of 0 means standard output begins with c.Out.
    EXPECT_EQ(0u, out.find(c.Out)) << out;
    EXPECT_EQ(expectedErr, err.substr(0, expectedErr.size())) << err;
    if (c.OneLine) {
        // Standard error is one line when its first newline is its last byte; an empty standard
        // error also passes, as size() - 1 and npos are then both the largest size_t.
        EXPECT_EQ(err.size() - 1, err.find('\n')) << err;
    }
    // Nothing is written: no settings, no dictionary.
    EXPECT_EQ(Join(before), Join(FolderEntries(Program->Path())));
}

// Shared by every case that gets through the options and the language and then finds no display.
const std::string NoDisplay = "lexora: cannot open a window: no display (DISPLAY and "
                              "WAYLAND_DISPLAY are unset); start it in a desktop session, or "
                              "under xvfb-run\n";

// Each instance is named after its case's Name, so the names must differ and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LexoraStartTest,
    ::testing::Values(
        TStartCase{"Help", {"--help"}, {}, 0, "Usage: lexora [QT-OPTION]... [LANGUAGE", "", true},
        TStartCase{"ShortHelpAfterALanguage", {"English", "-h"}, {}, 0, "Usage: lexora ", "", true},
        TStartCase{
            "Version", {"--version"}, {}, 0, "lexora (Lexora) " LEXORA_VERSION "\n", "", true},
        TStartCase{"UnknownOption",
                   {"--frobnicate"},
                   {},
                   2,
                   "",
                   "lexora: unknown option --frobnicate (try --help)\n",
                   true},
        TStartCase{"QtOptionWithoutItsValue",
                   {"English", "-platform"},
                   {},
                   2,
                   "",
                   "lexora: option -platform needs a value\n",
                   true},
        // Before the display is looked for, so it is told without one.
        TStartCase{"UnknownLanguageListsTheLanguages",
                   {"Klingon"},
                   {},
                   2,
                   "",
                   "lexora: no language \"Klingon\" in APPDIR/Languages.ini; the languages "
                   "are:\n  English    en_US\n  Bulgarian  bg_BG\n  British    en_GB\n  Missing\n",
                   false},
        TStartCase{"OptionLikeLanguageAfterDoubleDash",
                   {"--", "--help"},
                   {},
                   2,
                   "",
                   "lexora: no language \"--help\" in ",
                   false},
        TStartCase{"NoDisplay", {"English"}, {}, 1, "", NoDisplay, true},
        TStartCase{"NoDisplayWithoutArguments", {}, {}, 1, "", NoDisplay, true},
        TStartCase{"LocaleTagIsALanguage", {"en_GB", "x"}, {}, 1, "", NoDisplay, true},
        TStartCase{"QtOptionsAreNoLanguage",
                   {"-platform", "xcb", "-style=fusion", "-reverse", "British"},
                   {},
                   1,
                   "",
                   "lexora: cannot open a window: no display (the X11 platform is chosen and "
                   "DISPLAY is unset)\n",
                   true},
        TStartCase{"X11ChosenByTheEnvironment",
                   {},
                   {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-9"},
                   1,
                   "",
                   "lexora: cannot open a window: no display (the X11 platform is chosen and "
                   "DISPLAY is unset)\n",
                   true},
        // Qt's platform cannot connect: it would abort (status 134).
        TStartCase{"DisplayThatIsNotThere",
                   {"English"},
                   {"DISPLAY=:4711"},
                   1,
                   "",
                   "lexora: cannot open a window on the display (DISPLAY=:4711, WAYLAND_DISPLAY "
                   "unset, QT_QPA_PLATFORM unset): ",
                   true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
