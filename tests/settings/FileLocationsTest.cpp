/*
 * These tests check where the program finds its files and writes them. A program folder counts as
 * installed only when it is a bin folder beside a directory for the program under share. In that
 * layout, shipped data comes from share, and user data and settings come from XDG variables that
 * hold absolute paths or from defaults under HOME. In every other layout, all three are the
 * program folder itself. The fixture gives each test a temporary HOME with the XDG variables
 * unset. Every change it makes to the environment and to AppDir is undone afterwards.
 */
#include "settings/FileLocations.h"

#include "settings/MyIniFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one test and restores it after.
class TEnvVar {
public:
    // Saves the variable's value at construction. The destructor restores that value, or unsets
    // the variable when it had none.
    explicit TEnvVar(const char* name) : FName(name) {
        if (const char* value = std::getenv(name)) FSaved = value;
    }
    ~TEnvVar() {
        if (FSaved)
            setenv(FName, FSaved->c_str(), 1);
        else
            unsetenv(FName);
    }
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(FName, value->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object. Every use here
    // passes a string literal.
    const char* FName;
    std::optional<std::string> FSaved;
};

// A temporary HOME with a program folder laid out as the test asks; the
// XDG variables are unset unless a test sets them.
class FileLocationsTest : public ::testing::Test {
protected:
    // The TEnvVar members saved the real environment when the fixture was built, before these
    // changes. HOME points into the test folder but is not created, so only the computed paths
    // matter.
    void SetUp() override {
        FSavedAppDir = AppDir;
        Home.Set(Dir.Path + "home");
        for (TEnvVar* v : {&DataHome, &ConfigHome, &CacheHome})
            v->Set(std::nullopt);
    }
    void TearDown() override { AppDir = FSavedAppDir; }

    // Creates any missing parents. The returned path keeps a trailing slash given in relative,
    // which matters because AppDir is compared with strings built by appending to it.
    std::string MakeFolder(const std::string& relative) {
        fs::create_directories(Dir.File(relative));
        return Dir.File(relative);
    }
    // The prefix of an installed copy: bin/ beside share/lexora/.
    void Install() {
        // The trailing slash keeps AppDir in the form the path helpers and the comparisons expect.
        MakeFolder("usr/share/lexora");
        AppDir = MakeFolder("usr/bin/");
    }

    TTempDir Dir;
    TEnvVar Home{"HOME"};
    TEnvVar DataHome{"XDG_DATA_HOME"};
    TEnvVar ConfigHome{"XDG_CONFIG_HOME"};
    TEnvVar CacheHome{"XDG_CACHE_HOME"};
    std::string FSavedAppDir;
};

struct TLayoutCase {
    const char* Name;
    std::vector<const char*> Folders; // made under the test folder
    std::vector<const char*> Files;
    const char* ProgramFolder;
    bool Installed;
};

void PrintTo(const TLayoutCase& c, std::ostream* os) {
    *os << c.Name;
}

class LayoutTest : public FileLocationsTest, public ::testing::WithParamInterface<TLayoutCase> {};

// The folders and files are laid out first, then AppDir is pointed at the row's program folder.
// The cache folder is expected under HOME in both layouts.
TEST_P(LayoutTest, InstalledOnlyWithBinBesideShareLexora) {
    for (const char* folder : GetParam().Folders)
        MakeFolder(folder);
    for (const char* file : GetParam().Files)
        Dir.Write(file, "x");
    AppDir = Dir.File(GetParam().ProgramFolder);
    ASSERT_EQ(GetParam().Installed, InstalledLayout());
    const std::string home = Dir.Path + "home/";
    if (GetParam().Installed) {
        EXPECT_EQ(Dir.File("usr/share/lexora/"), ShippedDataDir());
        EXPECT_EQ(home + ".local/share/lexora/", UserDataDir());
        EXPECT_EQ(home + ".config/lexora/", ConfigDir());
    } else {
        EXPECT_EQ(AppDir, ShippedDataDir());
        EXPECT_EQ(AppDir, UserDataDir());
        EXPECT_EQ(AppDir, ConfigDir());
    }
    EXPECT_EQ(home + ".cache/lexora/", CacheDir());
}

// A file named like the share directory does not count, a bin folder with no share beside it does
// not count, and a share directory beside some other folder does not count.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(
        TLayoutCase{"BuildFolder", {"build/lexora"}, {}, "build/lexora/", false},
        TLayoutCase{"Installed", {"usr/bin", "usr/share/lexora"}, {}, "usr/bin/", true},
        TLayoutCase{"BinWithoutShare", {"opt/bin", "opt/share"}, {}, "opt/bin/", false},
        TLayoutCase{"ShareBesideAnotherFolder",
                    {"usr/libexec", "usr/share/lexora"},
                    {},
                    "usr/libexec/",
                    false},
        TLayoutCase{"ShareLexoraIsAFile",
                    {"usr/bin", "usr/share"},
                    {"usr/share/lexora"},
                    "usr/bin/",
                    false},
        TLayoutCase{"PortableFolderNamedBin", {"stick/bin"}, {}, "stick/bin/", false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TXdgCase {
    const char* Name;
    std::optional<std::string> Value; // "@" stands for the test folder
    const char* Expected;             // below the test folder
};

void PrintTo(const TXdgCase& c, std::ostream* os) {
    *os << c.Name;
}

class XdgTest : public FileLocationsTest, public ::testing::WithParamInterface<TXdgCase> {};

// The same rule for each variable: absolute values are taken, anything else
// falls back to the default under HOME.
TEST_P(XdgTest, VariableTakenOnlyWhenAbsolute) {
    Install();
    std::optional<std::string> value = GetParam().Value;
    // A leading "@" becomes the test folder, so "@xdg" turns into Dir.Path + "xdg". This lets a
    // row hold an absolute path that is only known at run time.
    if (value && value->starts_with("@")) value = Dir.Path + value->substr(1);
    const struct {
        TEnvVar& Var;
        std::string (*Folder)();
        const char* Default;
    } rows[] = {{DataHome, UserDataDir, "home/.local/share/"},
                {ConfigHome, ConfigDir, "home/.config/"},
                {CacheHome, CacheDir, "home/.cache/"}};
    // The same value goes through each variable in turn. Each is unset again after its check, so
    // exactly one variable is set at a time.
    for (const auto& row : rows) {
        row.Var.Set(value);
        const std::string expected =
            *GetParam().Expected ? Dir.File(GetParam().Expected) : Dir.File(row.Default);
        // The AbsoluteNoSlash row shows that a slash is inserted when the variable's value lacks
        // one.
        EXPECT_EQ(expected + "lexora/", row.Folder()) << row.Default;
        row.Var.Set(std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variables, XdgTest,
    ::testing::Values(TXdgCase{"Unset", std::nullopt, ""}, TXdgCase{"Empty", std::string(), ""},
                      TXdgCase{"Relative", std::string("xdg"), ""},
                      TXdgCase{"DotRelative", std::string("./xdg"), ""},
                      TXdgCase{"Absolute", std::string("@xdg/"), "xdg/"},
                      TXdgCase{"AbsoluteNoSlash", std::string("@xdg"), "xdg/"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A read resolves to the shipped copy until a user copy exists. This holds even for Languages.ini,
// which the shipped folder does not hold here. Writes always target the user folder, and absolute
// names pass through unchanged.
TEST_F(FileLocationsTest, InstalledReadsTheUsersCopyWhenThereIsOne) {
    Install();
    DataHome.Set(Dir.Path + "data");
    const std::string shipped = Dir.File("usr/share/lexora/");
    const std::string user = Dir.File("data/lexora/");
    Dir.Write("usr/share/lexora/English.dic", "x");
    EXPECT_EQ(shipped + "English.dic", DataFileToRead("English.dic"));
    EXPECT_EQ(shipped + "Languages.ini", DataFileToRead("Languages.ini"));
    MakeFolder("data/lexora/dic");
    Dir.Write("data/lexora/English.dic", "y");
    Dir.Write("data/lexora/Languages.ini", "y");
    Dir.Write("data/lexora/dic/Polish.dic", "y");
    EXPECT_EQ(user + "English.dic", DataFileToRead("English.dic"));
    EXPECT_EQ(user + "Languages.ini", DataFileToRead("Languages.ini"));
    EXPECT_EQ(user + "dic/Polish.dic", DataFileToRead("dic/Polish.dic"));
    EXPECT_EQ(user + "Other.dic", DataFileToWrite("Other.dic"));
    EXPECT_EQ("/srv/words.dic", DataFileToRead("/srv/words.dic"));
    EXPECT_EQ("/srv/words.dic", DataFileToWrite("/srv/words.dic"));
}

TEST_F(FileLocationsTest, PortableReadsAndWritesInTheProgramFolder) {
    // In a portable folder the user data folder is ignored, even though it holds a copy of the
    // same file.
    AppDir = MakeFolder("stick/lexora/");
    DataHome.Set(Dir.Path + "data");
    MakeFolder("data/lexora");
    Dir.Write("data/lexora/English.dic", "y");
    EXPECT_EQ(AppDir + "English.dic", DataFileToRead("English.dic"));
    EXPECT_EQ(AppDir + "English.dic", DataFileToWrite("English.dic"));
    EXPECT_EQ("/srv/words.dic", DataFileToRead("/srv/words.dic"));
}

// The argument is the program folder plus a base name. The settings file is expected under the
// config folder with that base name and ".ini", and its folder is created. DoneMyIniFile releases
// the global Settings so later tests start without it.
TEST_F(FileLocationsTest, InstalledSettingsGoToTheConfigFolderWhichIsMade) {
    Install();
    ConfigHome.Set(Dir.Path + "config");
    InitMyIniFile(AppDir + "lexora");
    ASSERT_NE(nullptr, Settings);
    EXPECT_EQ(Dir.File("config/lexora/lexora.ini"), Settings->FileName());
    EXPECT_TRUE(fs::is_directory(Dir.File("config/lexora")));
    EXPECT_FALSE(RunFromCD);
    Settings->WriteInteger("MainWindow", "PWidth", 120);
    EXPECT_EQ(
        120,
        TMyIniFile(Dir.File("config/lexora/lexora.ini")).ReadInteger("MainWindow", "PWidth", 0));
    EXPECT_FALSE(fs::exists(AppDir + "lexora.ini"));
    DoneMyIniFile();
}

TEST_F(FileLocationsTest, InstalledReaderOfTheSettingsMakesNoFolder) {
    Install();
    ConfigHome.Set(Dir.Path + "config");
    // With the second argument false, the same file name is chosen, but no folder may be created.
    InitMyIniFile(AppDir + "lexora", false);
    EXPECT_EQ(Dir.File("config/lexora/lexora.ini"), Settings->FileName());
    EXPECT_FALSE(fs::exists(Dir.File("config")));
    DoneMyIniFile();
}

} // namespace
