#pragma once

#include "platform/IniFile.h"

#include <string>

// A rectangle on the screen, in pixels.
struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TBounds&) const = default;
};

// What window placement reads and writes: state and outer bounds.
class TPlacementTarget {
public:
    enum { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
    virtual ~TPlacementTarget() = default;
    virtual int WindowState() const = 0;
    virtual void SetWindowState(int state) = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    // The part of the screen that windows may cover; empty when unknown.
    virtual TBounds WorkArea() const { return {}; }
};

// Outer bounds read from a settings file, made usable on the work area: no
// larger than the area and no smaller than MinWindowWidth x MinWindowHeight,
// with the top edge (the title bar) and a part of the window on the area.
// A damaged file must not give a giant or an unreachable window.
inline constexpr int MinWindowWidth = 200, MinWindowHeight = 150;
TBounds FitToWorkArea(const TBounds& bounds, const TBounds& area);

class TMyIniFile : public TIniFile {
public:
    // The settings file of the running program: ConfigDir() + program name + ".ini".
    TMyIniFile();
    explicit TMyIniFile(const std::string& fileName) : TIniFile(fileName) {}

    // Both "," and "." are taken as the decimal separator.
    double ReadFloat(const std::string& section, const std::string& ident,
                     double defaultValue) const override;
    // The bounds read are fitted to the form's work area before they are applied.
    void ReadPlacement(const std::string& section, TPlacementTarget& form) const;
    // Writes nothing when the program runs from a read-only medium.
    void WritePlacement(const std::string& section, const TPlacementTarget& form);
};

// The program folder with its trailing "/", fixed at start-up.
extern std::string AppDir;
// The program folder lies on a read-only medium (CD, DVD, read-only mount).
extern bool RunFromCD;
// The one settings object; exists between InitMyIniFile and DoneMyIniFile.
extern TMyIniFile* Settings;

// Fixes AppDir and RunFromCD for the program file and creates Settings.
// The program passes its own executable; tests pass a file of their own.
// A program that only reads the settings leaves the settings folder unmade.
void InitMyIniFile(const std::string& programFile, bool writesSettings = true);
void DoneMyIniFile();
// The settings file name of a program file: extension replaced by ".ini", or appended.
std::string SettingsFileNameOf(const std::string& programFile);
