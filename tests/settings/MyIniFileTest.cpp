/*
 * Tests the settings-file module: how the settings path is derived from the program path, what
 * initialisation sets up, and how window placement is written, read and fitted to a work area.
 * They also cover how numbers and flags are parsed. Each fixture test calls InitMyIniFile with a
 * program named lexora in a fresh temporary folder, reads and writes through the global Settings,
 * and calls DoneMyIniFile afterwards. Some tests write the ini text directly so that reads see
 * exact bytes.
 */
#include "settings/MyIniFile.h"

#include "platform/AtomicFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Placement target held in memory. The default bounds (214, 4, 638, 255) are the values a read
// must leave alone when keys are missing.
class TFakeWindow : public TPlacementTarget {
public:
    int WindowState() const override { return State; }
    void SetWindowState(int state) override { State = state; }
    int Top() const override { return T; }
    int Left() const override { return L; }
    int Width() const override { return W; }
    int Height() const override { return H; }
    void SetTop(int v) override { T = v; }
    void SetLeft(int v) override { L = v; }
    void SetWidth(int v) override { W = v; }
    void SetHeight(int v) override { H = v; }
    TBounds WorkArea() const override { return Area; }

    TBounds Area;
    int State = wsNormal, T = 214, L = 4, W = 638, H = 255;
};

// Runs a test as a program file that lies in its own temporary folder.
class MyIniFileTest : public ::testing::Test {
protected:
    void SetUp() override { InitMyIniFile(Dir.File("lexora")); }
    void TearDown() override {
        DoneMyIniFile();
        // RunFromCD is global and one test sets it, so it is reset here to keep it from leaking
        // into later tests.
        RunFromCD = false;
    }
    TTempDir Dir;
};

// A dot in a folder name, as in v1.2, is not taken as an extension; only the last path part's
// extension is replaced.
TEST(SettingsFileName, ExtensionReplacedOrAppended) {
    EXPECT_EQ("/opt/lexora/lexora.ini", SettingsFileNameOf("/opt/lexora/lexora"));
    EXPECT_EQ("/opt/lexora/app.ini", SettingsFileNameOf("/opt/lexora/app.exe"));
    EXPECT_EQ("/opt/v1.2/app.ini", SettingsFileNameOf("/opt/v1.2/app"));
    EXPECT_EQ("/app.ini", SettingsFileNameOf("/app"));
}

TEST_F(MyIniFileTest, AppDirEndsWithSlashAndSettingsLiesBesideProgram) {
    EXPECT_EQ(Dir.Path, AppDir);
    EXPECT_EQ('/', AppDir.back());
    ASSERT_NE(nullptr, Settings);
    EXPECT_EQ(Dir.File("lexora.ini"), Settings->FileName());
    EXPECT_FALSE(RunFromCD);
}

TEST_F(MyIniFileTest, PlacementRoundTripInKeyOrder) {
    TFakeWindow window;
    window.T = 10;
    window.L = -20;
    Settings->WritePlacement("MainWindow", window);
    // Keys are written in the fixed order WindowState, Top, Left, Width, Height, each ending in
    // CRLF. The default wsNormal is written as 0.
    EXPECT_EQ("[MainWindow]\r\nWindowState=0\r\nTop=10\r\nLeft=-20\r\nWidth=638\r\nHeight=255\r\n",
              TTempDir::Read(Settings->FileName()));

    TFakeWindow restored;
    Settings->ReadPlacement("MainWindow", restored);
    EXPECT_EQ(10, restored.T);
    EXPECT_EQ(-20, restored.L);
}

TEST_F(MyIniFileTest, MaximizedWritesOnlyStateAndReadsNoBounds) {
    TFakeWindow window;
    window.T = 100;
    Settings->WritePlacement("MainWindow", window);
    window.State = TPlacementTarget::wsMaximized;
    window.T = 555;
    // A maximized write stores only the state, so Top keeps the earlier 100 rather than becoming
    // 555.
    Settings->WritePlacement("MainWindow", window);
    EXPECT_EQ(100, Settings->ReadInteger("MainWindow", "Top", 0));

    TFakeWindow next;
    next.T = 1;
    // When the stored state is maximized, the read sets only the state and leaves the bounds as
    // they were.
    Settings->ReadPlacement("MainWindow", next);
    EXPECT_EQ(TPlacementTarget::wsMaximized, next.State);
    EXPECT_EQ(1, next.T);
}

TEST_F(MyIniFileTest, MinimizedStateStillReadsBounds) {
    Dir.Write("lexora.ini", "[MainWindow]\r\nWindowState=1\r\nTop=7\r\nHeight=300\r\n");
    TFakeWindow window;
    Settings->ReadPlacement("MainWindow", window);
    EXPECT_EQ(1, window.State);
    EXPECT_EQ(7, window.T);
    // Left is missing from the file, so the window keeps its own 4.
    EXPECT_EQ(4, window.L);
    EXPECT_EQ(300, window.H);
}

// Damaged bounds in the settings file (another program, a crash, a hand
// edit): the window applied is no giant and can still be reached.
struct TDamagedBounds {
    // Also becomes the test name suffix through the naming lambda below.
    const char* Name;
    // Raw key lines appended after the section header.
    const char* Keys;
    TBounds Applied; // Left, Top, Width, Height on a 1280x770 area at (0,30)
};

class DamagedPlacementTest : public MyIniFileTest,
                             public ::testing::WithParamInterface<TDamagedBounds> {};

TEST_P(DamagedPlacementTest, FittedToTheWorkArea) {
    Dir.Write("lexora.ini", std::string("[MainWindow]\r\n") + GetParam().Keys);
    TFakeWindow window;
    // Right edge 1280, bottom edge 800. The expected values below imply that a left of 3000
    // becomes 1180 (1280 - 100) and a top of 3000 becomes 760 (800 - 40). A left of -5000 with
    // width 638 becomes -538 (0 + 100 - 638), and a top of -5000 becomes 30.
    window.Area = {0, 30, 1280, 770};
    Settings->ReadPlacement("MainWindow", window);
    EXPECT_EQ(GetParam().Applied, (TBounds{window.L, window.T, window.W, window.H}));
}

INSTANTIATE_TEST_SUITE_P(
    Placement, DamagedPlacementTest,
    ::testing::Values(
        TDamagedBounds{
            "Usable", "Top=100\r\nLeft=50\r\nWidth=640\r\nHeight=280\r\n", {50, 100, 640, 280}},
        TDamagedBounds{"PartlyOffRightAndBottom",
                       "Top=700\r\nLeft=1100\r\nWidth=640\r\nHeight=280\r\n",
                       {1100, 700, 640, 280}},
        TDamagedBounds{"Short16BitMaximum", "Width=32767\r\nHeight=32767\r\n", {4, 214, 1280, 770}},
        TDamagedBounds{"Int32Maximum",
                       "Top=2147483647\r\nLeft=2147483647\r\nWidth=2147483647\r\n"
                       "Height=2147483647\r\n",
                       {1180, 760, 1280, 770}},
        TDamagedBounds{"ZeroAndNegativeSize",
                       "Width=0\r\nHeight=-40\r\n",
                       {4, 214, MinWindowWidth, MinWindowHeight}},
        TDamagedBounds{"WhollyOffLeftAndTop", "Top=-5000\r\nLeft=-5000\r\n", {-538, 30, 638, 255}},
        TDamagedBounds{
            "Int32Minimum", "Top=-2147483648\r\nLeft=-2147483648\r\n", {-538, 30, 638, 255}},
        TDamagedBounds{
            "WhollyOffRightAndBottom", "Top=3000\r\nLeft=3000\r\n", {1180, 760, 638, 255}}),
    [](const ::testing::TestParamInfo<TDamagedBounds>& info) { return info.param.Name; });

TEST(FitToWorkArea, UnknownAreaKeepsTheBounds) {
    TBounds odd{-9000, 9000, 32767, 0};
    // An all-zero work area counts as unknown, and the bounds come back unchanged.
    EXPECT_EQ(odd, FitToWorkArea(odd, TBounds{}));
}

TEST_F(MyIniFileTest, ReadOnlyMediumWritesNoPlacement) {
    RunFromCD = true;
    TFakeWindow window;
    Settings->WritePlacement("MainWindow", window);
    // With RunFromCD set, a placement write does not create the file.
    EXPECT_FALSE(FileExists(Settings->FileName()));
}

TEST_F(MyIniFileTest, ReadFloatTakesCommaAndDot) {
    Dir.Write("lexora.ini", "[S]\r\nComma=3,25\r\nDot=3.25\r\nJunk=x\r\nTwo=1.2.3\r\n");
    EXPECT_DOUBLE_EQ(3.25, Settings->ReadFloat("S", "Comma", 0));
    EXPECT_DOUBLE_EQ(3.25, Settings->ReadFloat("S", "Dot", 0));
    // A missing key gives the default, but unparsable text throws instead of falling back.
    EXPECT_DOUBLE_EQ(-1, Settings->ReadFloat("S", "Missing", -1));
    EXPECT_THROW(Settings->ReadFloat("S", "Junk", 0), EConvertError);
    EXPECT_THROW(Settings->ReadFloat("S", "Two", 0), EConvertError);
}

TEST_F(MyIniFileTest, SettingsValuesOfTheMainWindow) {
    Dir.Write("lexora.ini", "[MainWindow]\r\nPWidth=0x96\r\nLanguage=\r\nClipboardAuto=2\r\n"
                            "[Other]\r\nPWidth=$96\r\nClipboardAuto=yes\r\nPWidth2=abc\r\n");
    // Both 0x96 and $96 parse as hex 150. Unlike ReadFloat, unparsable text such as abc gives the
    // default.
    EXPECT_EQ(150, Settings->ReadInteger("MainWindow", "PWidth", 146));
    EXPECT_EQ(150, Settings->ReadInteger("Other", "PWidth", 146));
    EXPECT_EQ(146, Settings->ReadInteger("Other", "PWidth2", 146));
    // An empty value is returned as the empty string, not as the default.
    EXPECT_EQ("", Settings->ReadString("MainWindow", "Language", "Bulgarian"));
    EXPECT_TRUE(Settings->ReadBool("MainWindow", "ClipboardAuto", false));
    // The default here is true, so this shows only that yes does not throw or read as false.
    EXPECT_TRUE(Settings->ReadBool("Other", "ClipboardAuto", true));
}

} // namespace
