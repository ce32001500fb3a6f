/*
 * Gives each test a new private folder under the system temporary directory and removes it with
 * everything in it when the object goes. Path ends in "/", so File and Write only append a name;
 * Read takes any path.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder for one test, removed afterwards.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexora-XXXXXX").string();
        // mkdtemp replaces the six X's with unique characters and creates the folder in place,
        // writing into pattern's buffer.
        Path = mkdtemp(pattern.data());
        Path += "/";
    }
    ~TTempDir() {
        std::error_code ignored;
        // Owner rights are added again first, so remove_all can also delete folders a test made
        // read-only; errors are ignored so the destructor never throws.
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(Path, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string File(const std::string& name) const { return Path + name; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(File(name), std::ios::binary);
        out << bytes;
        return File(name);
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string Path;
};
