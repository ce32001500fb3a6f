#include "settings/FileLocations.h"

#include "settings/MyIniFile.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // A session without HOME still has the account's home folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// The XDG base folder named by variable, or HOME + fallback; a relative
// value is invalid by the XDG rules and is ignored.
std::string XdgBase(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return WithSlash(value);
    return WithSlash(HomeDir()) + fallback;
}

bool IsAbsolute(const std::string& name) {
    return !name.empty() && name[0] == '/';
}

} // namespace

bool InstalledLayout() {
    const fs::path dir(AppDir);
    if (AppDir.empty() || dir.parent_path().filename() != "bin") return false;
    std::error_code ec;
    return fs::is_directory(dir / ".." / "share" / "lexora", ec);
}

std::string ShippedDataDir() {
    if (!InstalledLayout()) return AppDir;
    return WithSlash((fs::path(AppDir) / ".." / "share" / "lexora").lexically_normal().string());
}

std::string UserDataDir() {
    return InstalledLayout() ? XdgBase("XDG_DATA_HOME", ".local/share/") + "lexora/" : AppDir;
}

std::string ConfigDir() {
    return InstalledLayout() ? XdgBase("XDG_CONFIG_HOME", ".config/") + "lexora/" : AppDir;
}

std::string CacheDir() {
    return XdgBase("XDG_CACHE_HOME", ".cache/") + "lexora/";
}

std::string DataFileToRead(const std::string& name) {
    if (IsAbsolute(name)) return name;
    if (!InstalledLayout()) return AppDir + name;
    // A user's copy that is there but cannot be reached still wins: reading it
    // fails loudly, where falling back would later overwrite it.
    const std::string user = UserDataDir() + name;
    std::error_code ec;
    if (fs::symlink_status(user, ec).type() != fs::file_type::not_found) return user;
    return ShippedDataDir() + name;
}

std::string DataFileToWrite(const std::string& name) {
    return IsAbsolute(name) ? name : UserDataDir() + name;
}
