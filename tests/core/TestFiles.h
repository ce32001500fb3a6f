#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

// A fresh folder, removed with its contents at the end of the test.
class TTempDir {
public:
    TTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lexora-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        FPath = pattern;
    }
    ~TTempDir() {
        std::error_code ec;
        // Restore write permission first, or the removal fails for a non-root user.
        for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // The path of a name inside the folder.
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs change on the file at path and then gives the file its old times
// back, so that only its bytes tell that it changed.
inline void KeepTime(const std::string& path, const std::function<void()>& change) {
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    change();
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// The entries of a folder, for checking that a failed write left no temporary file.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string Join(const std::vector<std::string>& items, const std::string& sep = "|") {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? sep : std::string()) + items[i];
    return out;
}

// A readable test name from free text: letters and digits kept, the rest "_".
inline std::string CaseName(const std::string& text) {
    std::string name;
    for (unsigned char c : text)
        name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name.empty() ? "empty" : name;
}
