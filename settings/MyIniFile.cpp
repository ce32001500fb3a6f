#include "settings/MyIniFile.h"

#include "platform/ProgramFile.h"

#include <algorithm>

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
}

TMyIniFile::TMyIniFile() : TIniFile(SettingsFileNameOf(SettingsProgramFile)) {
    UpdateFile();
}

void InitMyIniFile(const std::string& programFile) {
    DoneMyIniFile();
    SettingsProgramFile = programFile;
    AppDir = FolderOf(programFile);
    RunFromCD = !AppDir.empty() && IsOnReadOnlyMedium(AppDir);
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
    form.SetTop(ReadInteger(section, "Top", form.Top()));
    form.SetLeft(ReadInteger(section, "Left", form.Left()));
    form.SetWidth(ReadInteger(section, "Width", form.Width()));
    form.SetHeight(ReadInteger(section, "Height", form.Height()));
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
