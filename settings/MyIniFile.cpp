#include "settings/MyIniFile.h"

#include "platform/ProgramFile.h"
#include "settings/FileLocations.h"

#include <algorithm>
#include <filesystem>

std::string AppDir;
bool RunFromCD = false;
TMyIniFile* Settings = nullptr;

namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

std::string SettingsFileNameOf(const std::string& programFile) {
    auto slash = programFile.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = programFile.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return programFile + ".ini";
    return programFile.substr(0, dot) + ".ini";
}

namespace {

std::string SettingsProgramFile;

// The program's settings file lies in its settings folder.
std::string SettingsFile() {
    const std::string name = SettingsFileNameOf(SettingsProgramFile);
    return ConfigDir() + name.substr(name.rfind('/') + 1);
}

} // namespace

TMyIniFile::TMyIniFile() : TIniFile(SettingsFile()) {
    UpdateFile();
}

void InitMyIniFile(const std::string& programFile, bool writesSettings) {
    DoneMyIniFile();
    SettingsProgramFile = programFile;
    AppDir = FolderOf(programFile);
    // An installed copy writes only to the user's folders, so a read-only
    // program folder does not matter there; the settings folder is made now,
    // so the first write finds it (a failure shows at that write).
    const bool installed = InstalledLayout();
    RunFromCD = !installed && !AppDir.empty() && IsOnReadOnlyMedium(AppDir);
    if (installed && writesSettings) {
        std::error_code ec;
        std::filesystem::create_directories(ConfigDir(), ec);
    }
    Settings = new TMyIniFile();
}

void DoneMyIniFile() {
    delete Settings;
    Settings = nullptr;
}

double TMyIniFile::ReadFloat(const std::string& section, const std::string& ident,
                             double defaultValue) const {
    std::string text = ReadString(section, ident, "");
    if (text.empty()) return defaultValue;
    // Either separator means the decimal point, whatever the user's number format.
    std::replace(text.begin(), text.end(), ',', '.');
    return ParseIniFloat(text);
}

void TMyIniFile::ReadPlacement(const std::string& section, TPlacementTarget& form) const {
    form.SetWindowState(ReadInteger(section, "WindowState", form.WindowState()));
    if (form.WindowState() == TPlacementTarget::wsMaximized) return;
    TBounds read;
    read.Top = ReadInteger(section, "Top", form.Top());
    read.Left = ReadInteger(section, "Left", form.Left());
    read.Width = ReadInteger(section, "Width", form.Width());
    read.Height = ReadInteger(section, "Height", form.Height());
    TBounds applied = FitToWorkArea(read, form.WorkArea());
    form.SetTop(applied.Top);
    form.SetLeft(applied.Left);
    form.SetWidth(applied.Width);
    form.SetHeight(applied.Height);
}

namespace {

// Part of the window that stays on the work area, so it can be taken and moved.
constexpr int ReachableWidth = 100, ReachableHeight = 40;

// lo..hi, or lo when the range is empty; 64-bit so that no sum overflows.
int Clamp(long long value, long long lo, long long hi) {
    return static_cast<int>(std::max(lo, std::min(value, std::max(lo, hi))));
}

} // namespace

TBounds FitToWorkArea(const TBounds& bounds, const TBounds& area) {
    if (area.Width <= 0 || area.Height <= 0) return bounds;
    TBounds fitted;
    fitted.Width = Clamp(bounds.Width, std::min(MinWindowWidth, area.Width), area.Width);
    fitted.Height = Clamp(bounds.Height, std::min(MinWindowHeight, area.Height), area.Height);
    long long areaRight = static_cast<long long>(area.Left) + area.Width;
    long long areaBottom = static_cast<long long>(area.Top) + area.Height;
    fitted.Left = Clamp(bounds.Left,
                        static_cast<long long>(area.Left) -
                            (fitted.Width - std::min(ReachableWidth, fitted.Width)),
                        areaRight - std::min(ReachableWidth, fitted.Width));
    fitted.Top = Clamp(bounds.Top, area.Top, areaBottom - std::min(ReachableHeight, fitted.Height));
    return fitted;
}

void TMyIniFile::WritePlacement(const std::string& section, const TPlacementTarget& form) {
    if (RunFromCD) return;
    WriteInteger(section, "WindowState", form.WindowState());
    if (form.WindowState() == TPlacementTarget::wsMaximized) return;
    WriteInteger(section, "Top", form.Top());
    WriteInteger(section, "Left", form.Left());
    WriteInteger(section, "Width", form.Width());
    WriteInteger(section, "Height", form.Height());
}
