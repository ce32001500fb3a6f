/*
 * Implements the reader that takes bytes off the fuzzer's input, and the helpers the targets
 * share: reporting a broken property, a private folder for the run's files, exact file reads and
 * writes, and escaping bytes for messages. The folder is created on the first call to FuzzFolder
 * and removed when the process exits.
 */
#include "tests/fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

// Off by default, so a failure aborts and the fuzzer keeps the input.
bool FuzzFailThrows = false;

int TFuzzInput::Below(int limit) {
    if (limit <= 0) return 0;
    unsigned value = Byte();
    // A limit up to 256 uses one byte; a larger one uses two, high byte first. For example, limit
    // 1000 with bytes 0x01, 0x02 gives 258 % 1000 = 258.
    if (limit > 256) value = value << 8 | Byte();
    return static_cast<int>(value % static_cast<unsigned>(limit));
}

std::string TFuzzInput::String(std::size_t maxLength) {
    std::size_t length = Byte();
    // The length byte is capped by maxLength and by what is left. With maxLength 24, a byte of 200
    // gives 24 bytes, and past the end it gives the empty string.
    if (length > maxLength) length = maxLength;
    if (length > FSize - FPos) length = FSize - FPos;
    std::string result(reinterpret_cast<const char*>(FData + FPos), length);
    FPos += length;
    return result;
}

std::string TFuzzInput::Rest() {
    std::string result(reinterpret_cast<const char*>(FData + FPos), FSize - FPos);
    FPos = FSize;
    return result;
}

void FuzzFail(const std::string& what) {
    if (FuzzFailThrows) throw std::logic_error(what);
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", what.c_str());
    std::abort();
}

namespace {

std::string MakeFuzzFolder() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    // /dev/shm is used only when it is a writable directory; otherwise the system temporary
    // directory is used.
    if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0)
        base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "lexora-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    // std::atexit takes a plain function, so the lambda cannot capture; the name reaches it
    // through this static.
    static const std::string folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return pattern;
}

} // namespace

const std::string& FuzzFolder() {
    // A function-local static, so the folder is made once, on the first call.
    static const std::string folder = MakeFuzzFolder();
    return folder;
}

void WriteFuzzFile(const std::string& path, const std::string& bytes) {
    // Binary mode with truncation writes exactly these bytes, with no line-end translation and
    // nothing left over from a longer earlier file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failure while flushing counts too.
    FUZZ_CHECK(out.good(), "cannot write the input file " + path);
}

std::string ReadFuzzFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as the empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // The backslash is escaped as well, so a "\x" in the output always stands for one escaped
        // byte. For example, a line feed shows as \x0A.
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out;
}
